// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' own wording of what the grading core reports: every text the
// class window and the pages show is Chinese, their error messages too, while
// the core and the command line keep their English lines. Each kind of error
// is worded with its details: the file, the part or sheet, the line, the
// value and the cause.
#pragma once

#include "grading/Evaluation.h"
#include "grading/Grader.h"
#include "grading/InputError.h"

#include <string>

// One sentence for an input or output that could not be used.
std::string InputErrorMessage(const CInputError& error);
// What InputErrorMessage says for an error of no known kind.
inline constexpr const char* kGenericInputError = "无法使用该文件。";

// One problem of a bad row, without its line and column (the table shows
// them apart).
std::string RowProblemMessage(const RowProblem& problem);

// What stops a class from being graded with `evaluation`: the first node
// that fails, by its page's name, and for an inconsistent one the ratio and
// the best change, as the page's tooltip gives them; or weights that
// overflow. Empty when the class can be graded.
std::string InconsistencyMessage(const Evaluation& evaluation);
