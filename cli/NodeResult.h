// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One weight computation as ostrel-cli reports it, in text and in JSON;
// weights and evaluate show every node the same way.
#pragma once

#include "cli/Json.h"

#include "grading/Evaluation.h"
#include "grading/Judgements.h"

#include <cstddef>
#include <span>
#include <string>

// {"order", "result", "code", "status", "weights", "lambda_max", "ci", "cr"};
// the last four null for a bad matrix.
Json NodeJson(const NodeResult& node);

// "result: ...\nstatus: ...\norder: n\n" and, for a matrix that passed its
// tests, the weights, lambda_max, ci and cr lines. With `labels` (one per
// element) each weight is shown on its own line after its label.
std::string NodeText(const NodeResult& node, std::span<const char* const> labels);

// The text outputs' headings: "name: ...\n\n" (echoed safely), nothing for
// a file without a name; "node: practice (实践经历)\n" for kNodes[index].
std::string NameHeading(const Judgements& judgements);
std::string NodeHeading(std::size_t index);
