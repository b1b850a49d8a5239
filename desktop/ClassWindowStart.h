// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How the program opens the class window, without the toolkit's headers.
#pragma once

#include <string>

class CAhpModel;
class QWidget;

struct ClassWindowStart {
    // The pages' model, whose judgements are used when all four pass;
    // nullptr when the window is the program's only one.
    const CAhpModel* pages = nullptr;
    std::string judgementsFile; // opened first when given
    std::string sheetFile;      // chosen first when given
};

// Runs the class window modally over `owner` (nullptr: a window of its
// own) until it is closed.
void RunClassWindow(QWidget* owner, const ClassWindowStart& start);
