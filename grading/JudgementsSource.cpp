// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/JudgementsSource.h"

#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/Sha256.h"

#include "engine/Hierarchy.h"

#include <algorithm>
#include <utility>

void CheckStandardInputOnce(std::string_view command, const std::vector<std::string>& files) {
    if (std::count(files.begin(), files.end(), "-") > 1)
        throw CInputError(std::string(command) +
                          ": the standard input ('-') can hold only one of the judgements files");
}

JudgementsSource ReadJudgementsSource(const JudgementsRequest& request) {
    CheckStandardInputOnce(request.command, request.files);
    JudgementsSource source;
    source.members.reserve(request.files.size());
    for (const std::string& file : request.files) {
        const std::string text = ReadWholeInput(file, request.standardInput, kJudgementsMaxBytes);
        source.members.push_back(ParseJudgements(text, InputName(file)));
        CSha256 sha;
        sha.Add(text);
        source.sources.push_back({"判断文件", file == "-" ? "标准输入" : file, sha.Hex()});
    }
    if (source.members.size() == 1) {
        source.judgements = source.members.front();
        source.evaluation = Evaluate(source.judgements, request.weighting);
        return source;
    }
    try {
        source.team.emplace(EvaluateTeam(source.members, request.teamWeights, request.weighting,
                                         source.members.front().name));
    } catch (const CInputError& e) {
        if (request.command.empty())
            throw;
        throw CInputError(request.command + ": " + e.what());
    }
    source.judgements = source.team->combined;
    source.evaluation = source.team->group;
    return source;
}

JudgementsSource JudgementsSourceOfPages(const CAhpModel& pages) {
    JudgementsSource source;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const ConstNodeArrays arrays = NodeArraysOf(pages, kNodes[i].node);
        std::vector<double>& upper = source.judgements.upper[i];
        for (int r = 0; r < arrays.order; ++r)
            for (int c = r + 1; c < arrays.order; ++c)
                upper.push_back(arrays.matrix[r * arrays.order + c]);
    }
    source.members.push_back(source.judgements);
    source.evaluation = Evaluate(source.judgements);
    source.sources = {{"判断", "页面输入", ""}};
    return source;
}

ReportInput ReportInputOf(const JudgementsSource& source, std::string program, std::string date) {
    ReportInput input;
    input.program = std::move(program);
    input.date = std::move(date);
    input.judgements = &source.judgements;
    input.evaluation = &source.evaluation;
    input.sources = source.sources;
    if (source.team) {
        input.team = &*source.team;
        for (const ReportSource& file : source.sources)
            input.teamFiles.push_back(file.name);
    }
    return input;
}
