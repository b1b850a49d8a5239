// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli score: the composite score of twelve scores and its grade.
#include "cli/CliCore.h"
#include "cli/Json.h"
#include "cli/MatrixOptions.h"
#include "grading/Echo.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct ListOption {
    const char* name;
    std::size_t count;
    std::vector<std::string> given; // one entry per time the option was given
};

struct ScoreArgs {
    bool json = false;
    std::array<ListOption, 5> lists = {{
        {"--criteria", 3, {}},
        {"--education", 3, {}},
        {"--practice", 5, {}},
        {"--appraisal", 4, {}},
        {"--scores", 12, {}},
    }};
};

// A comma-separated list of exactly option.count numbers into `target`.
void ParseList(const ListOption& option, std::string_view text, double* target) {
    const std::vector<double> values =
        ReadCommaList("score: " + std::string(option.name) + ": ", text);
    if (values.size() != option.count)
        throw CCliError("score: " + std::string(option.name) + " takes " +
                        std::to_string(option.count) + " comma-separated values, got " +
                        std::to_string(values.size()) + " in " + Quoted(text));
    std::copy(values.begin(), values.end(), target);
}

int RunScore(const ScoreArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "score");
    CAhpModel model;
    double scores[12] = {};
    double* targets[5] = {model.m_criteriaWeights, model.m_educationWeights,
                          model.m_practiceWeights, model.m_appraisalWeights, scores};
    for (std::size_t i = 0; i < args.lists.size(); ++i) {
        const ListOption& option = args.lists[i];
        if (option.given.empty())
            throw CCliError("score: " + std::string(option.name) + " is missing");
        if (option.given.size() > 1)
            throw CCliError("score: " + std::string(option.name) + " given twice");
        ParseList(option, option.given.front(), targets[i]);
    }

    const double total = ComputeTotalScore(model, scores);
    // The engine has no failure path; a total beyond the double range is not
    // a score to report as one.
    if (!std::isfinite(total))
        throw CCliError("score: the total overflows (the weights and scores give " +
                        FormatNumber(total) + ")");
    const std::string grade = FormatGrade(total);
    if (args.json) {
        Json json = Json::object();
        json["total"] = JsonNumber(total);
        json["grade"] = grade;
        io.out = JsonLine(json);
    } else {
        io.out = "total: " + FormatNumber(total) + "\ngrade: " + grade + "\n";
    }
    return kCliSuccess;
}

} // namespace

CliCommand AddScoreCommand(CLI::App& program) {
    auto args = std::make_shared<ScoreArgs>();
    CLI::App* app = program.add_subcommand(
        "score", "The composite score of twelve measure scores and its grade.");
    app->footer("Each option takes one comma-separated list: the weights of the three\n"
                "criteria, of the measures of education (3), practice (5) and appraisal (4),\n"
                "and the twelve scores in measure order.\n"
                "Exit status: 0 scored, 2 usage error or a total that overflows.");
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    for (ListOption& option : args->lists)
        app->add_option(option.name, option.given,
                        std::to_string(option.count) + " comma-separated numbers.")
            ->type_name("LIST")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunScore(*args, *app, io); }, {}};
}
