// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What combine, evaluate and report share for a teaching team: the members'
// judgements files and their weights (--weights w1,w2,...).
#pragma once

#include "grading/Judgements.h"

#include <string>
#include <string_view>
#include <vector>

// The comma-separated weights of --weights, each a plain decimal from 0.001
// to 1000; none when the option was not `given` (equal weights). Anything
// else, an empty value included, is a CCliError naming `command`.
std::vector<double> ParseTeamWeights(std::string_view command, std::string_view text, bool given);

// Reads every member's judgements file in turn; a file that does not read
// is an input error naming it. '-' (the standard input) may be given once.
std::vector<Judgements> ReadTeamFiles(std::string_view command,
                                      const std::vector<std::string>& files, int standardInput);
