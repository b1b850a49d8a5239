// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// How the program opens the class window, without the toolkit's headers.
#pragma once

#include <string>
#include <vector>

class CAhpModel;
class QWidget;

struct ClassWindowStart {
    // The pages' model, whose judgements are used when all four pass;
    // nullptr when the window is the program's only one.
    const CAhpModel* pages = nullptr;
    // Opened first when given: one judgements file, or a teaching team's.
    std::vector<std::string> judgementsFiles;
    std::string sheetFile; // chosen first when given
    // The team's weights as the command line gives them, "W1,W2,...";
    // empty: equal.
    std::string weights;
};

// Runs the class window modally over `owner` (nullptr: a window of its
// own) until it is closed.
void RunClassWindow(QWidget* owner, const ClassWindowStart& start);
