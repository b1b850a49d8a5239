// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TeamOptions.h"

#include "cli/CliCore.h"
#include "cli/MatrixOptions.h"

#include "grading/Echo.h"
#include "grading/JudgementsSource.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"

#include <optional>

std::vector<double> ParseTeamWeights(std::string_view command, std::string_view text, bool given) {
    std::vector<double> weights;
    if (!given)
        return weights;
    const std::string where = std::string(command) + ": --weights: ";
    if (text.empty())
        throw CCliError(where + "empty (give one weight per judgements file)");
    // Fractions too (1/3,2/3), as every list of the command line.
    weights = ReadCommaList(where, text);
    for (const double value : weights)
        if (!(value >= kJudgementMin && value <= kJudgementMax))
            throw CCliError(where + FormatNumber(value) + " is outside 0.001..1000");
    return weights;
}

std::vector<Judgements> ReadTeamFiles(std::string_view command,
                                      const std::vector<std::string>& files, int standardInput) {
    CheckStandardInputOnce(command, files);
    std::vector<Judgements> members;
    members.reserve(files.size());
    for (const std::string& file : files)
        members.push_back(ReadJudgementsFile(file, standardInput));
    return members;
}
