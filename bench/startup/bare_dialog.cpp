// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start: a bare Qt program that opens one
// empty dialog of the splash's size the way the program opens its windows,
// modally in a nested loop, and does nothing else.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog.setFixedSize(739, 475);
    return dialog.exec();
}
