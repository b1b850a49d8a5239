// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a class is graded with, as either front gets it: one judgements file,
// a teaching team's files with their weights, or the judgements the
// comparison pages hold. One call reads, checks and evaluates them and names
// where they came from (each file and its checksum) for the report.
#pragma once

#include "grading/Evaluation.h"
#include "grading/Judgements.h"
#include "grading/Report.h"
#include "grading/Team.h"

#include "engine/AhpModel.h"
#include "engine/Weighting.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JudgementsRequest {
    // One file, or more for a teaching team; "-" is `standardInput`, and
    // may be given once.
    std::vector<std::string> files;
    int standardInput = -1;
    // A team's weights, one per file, as TeamWeights takes them; empty:
    // equal weights.
    std::vector<double> teamWeights;
    // How each node's weights are computed from its matrix.
    WeightingOptions weighting;
    // Put before a team's errors ("report" gives "report: ..."); the
    // errors of a file name the file and need no more.
    std::string command;
};

struct JudgementsSource {
    // The judgements the class is graded with and their evaluation: the
    // file's, or for a team the group's combined judgements and theirs.
    Judgements judgements;
    Evaluation evaluation;
    // Each file's judgements, in the order given (one for a single file).
    std::vector<Judgements> members;
    // A team's evaluation; none for a single file or the pages.
    std::optional<TeamEvaluation> team;
    // Where they came from, as the report lists them: 判断文件 with the
    // file's name (标准输入 for "-") and checksum, one per file, or 判断
    // 页面输入 for the pages.
    std::vector<ReportSource> sources;

    bool IsTeam() const { return team.has_value(); }
};

// Reads every file in turn (a file that does not read is a CInputError
// naming it), then evaluates the one file or the team (a team's weights
// that do not fit are a CInputError with the request's command). An
// inconsistent evaluation is returned as it is: whether it may grade is the
// caller's to say.
JudgementsSource ReadJudgementsSource(const JudgementsRequest& request);

// The judgements the pages left in `pages` (the upper triangles as the
// pages assembled them), evaluated.
JudgementsSource JudgementsSourceOfPages(const CAhpModel& pages);

// A usage error of `command` when "-" stands more than once in `files`.
void CheckStandardInputOnce(std::string_view command, const std::vector<std::string>& files);

// What the report says of `source`: the judgements, their evaluation, the
// team section and the sources. The input points into `source`, which must
// outlive it; the class's part is the class run's to add (CClassRun::AddToReport).
ReportInput ReportInputOf(const JudgementsSource& source, std::string program,
                          std::string date = {});
