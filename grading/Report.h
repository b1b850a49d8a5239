// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report: one self-contained HTML page that a teacher can print or send:
// what the evaluation was made from, the hierarchy and its weights, the four
// judgement matrices with their consistency (and what to change when one
// fails), and with a class its grades and their statistics. Built from data
// already read, so that a front makes it in the same pass that grades.
#pragma once

#include "grading/ClassStats.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"
#include "grading/Stability.h"
#include "grading/Team.h"

#include <string>
#include <vector>

struct ReportSource {
    std::string what; // 判断文件, 成绩表
    std::string name;
    std::string sha256; // empty: shown without a checksum
};

struct ReportInput {
    std::string program; // the program line of the sources, "ostrel-cli 1.0"
    const Judgements* judgements = nullptr;
    const Evaluation* evaluation = nullptr;
    std::vector<ReportSource> sources;
    std::string date; // empty: no date on the page
    // A class was asked for. Without `stats` the page says it was not graded
    // (the judgements are not consistent).
    bool classGiven = false;
    ClassStats* stats = nullptr; // its totals are reordered for the median
    // What the class was graded on: the scheme and each measure's full
    // marks (0: none).
    GradeScheme scheme = GradeScheme::FourBand;
    std::array<double, kMeasureCount> fullMarks{};

    // A teaching team: `evaluation` is then the group's (`team->group`) and
    // `judgements` the combined ones; `teamFiles` names the members, one
    // per member. Without it the page has no team section.
    const TeamEvaluation* team = nullptr;
    std::vector<std::string> teamFiles;
    // The class's stability at the criteria level (Finish() called).
    // Without it the page has no 成绩稳定性 section.
    const StabilityStats* stability = nullptr;
};

// The whole page. The evaluation's weights must be finite (NodeIsFinite).
std::string BuildReportPage(const ReportInput& input);
