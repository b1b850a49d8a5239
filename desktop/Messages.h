// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window's own wording of what the grading core reports: every
// text the window shows is Chinese, its error messages too, while the core
// and the command line keep their English lines.
#pragma once

#include "grading/Evaluation.h"
#include "grading/Grader.h"
#include "grading/InputError.h"

#include <string>

// One sentence for an input or output that could not be used.
std::string InputErrorMessage(const CInputError& error);

// One problem of a bad row, without its line and column (the table shows
// them apart).
std::string RowProblemMessage(const RowProblem& problem);

// What stops a class from being graded with `evaluation`: the first node
// that fails, by its page's name, and for an inconsistent one the ratio and
// the best change, as the page's tooltip gives them; or weights that
// overflow. Empty when the class can be graded.
std::string InconsistencyMessage(const Evaluation& evaluation);
