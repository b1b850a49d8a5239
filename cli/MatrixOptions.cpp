// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/MatrixOptions.h"

#include "cli/CliCore.h"
#include "grading/Echo.h"
#include "grading/Judgements.h"

#include "engine/NumberText.h"

#include <algorithm>
#include <optional>

namespace {

// The order n whose matrix takes `count` values, or nullopt.
std::optional<int> OrderFor(std::size_t count, bool wholeMatrix) {
    for (int n = AHP_MIN_ORDER; n <= AHP_MAX_ORDER; ++n) {
        const auto need = static_cast<std::size_t>(wholeMatrix ? n * n : n * (n - 1) / 2);
        if (need == count)
            return n;
    }
    return std::nullopt;
}

} // namespace

double ReadListValue(std::string_view prefix, std::string_view text) {
    const NumberReading value = ReadNumberOrFraction(text);
    if (value.status == NumberStatus::OutOfRange)
        throw CCliError(std::string(prefix) + Quoted(text) + " is out of range");
    if (value.status != NumberStatus::Number)
        throw CCliError(std::string(prefix) + Quoted(text) + " is not a plain decimal number");
    return value.value;
}

std::vector<double> ReadCommaList(std::string_view prefix, std::string_view text) {
    std::vector<double> values;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        values.push_back(ReadListValue(prefix, text.substr(start, comma == std::string_view::npos
                                                                      ? std::string_view::npos
                                                                      : comma - start)));
        if (comma == std::string_view::npos)
            return values;
        start = comma + 1;
    }
}

CliMatrix ReadCliMatrix(std::string_view command, const std::vector<std::string>& values,
                        bool wholeMatrix, const CLI::App& app) {
    const std::string prefix = std::string(command) + ": ";
    std::vector<double> numbers;
    for (const std::string& arg : values) {
        const double value = ReadListValue(prefix, arg);
        // The pages' and the judgements file's range: far outside it the
        // computations lose all precision (1e308 everywhere passed as
        // consistent). A value of 0 or below stays a result, a matrix that
        // is no judgement matrix, as it has always been.
        if (value > 0 && !(value >= kJudgementMin && value <= kJudgementMax))
            throw CCliError(prefix + FormatNumber(value) + " is outside 0.001..1000");
        numbers.push_back(value);
    }
    // Values such as "-Infinity" look like options to the parser.
    for (const std::string& extra : app.remaining())
        if (extra.starts_with("--"))
            throw CCliError(prefix + "unknown option " + Quoted(extra));
        else
            throw CCliError(prefix + Quoted(extra) + " is not a plain decimal number");
    if (numbers.empty())
        throw CCliError(prefix + "no values given");
    const std::optional<int> order = OrderFor(numbers.size(), wholeMatrix);
    if (!order) {
        const std::string count = std::to_string(numbers.size());
        if (wholeMatrix)
            throw CCliError(prefix + count +
                            " values do not make an n x n matrix for n from 2 to 15 "
                            "(--matrix takes n*n values)");
        throw CCliError(prefix + count +
                        " values do not make the upper triangle of an n x n matrix for n "
                        "from 2 to 15 (it takes n(n-1)/2 values)");
    }

    CliMatrix matrix;
    matrix.order = *order;
    if (wholeMatrix)
        std::copy(numbers.begin(), numbers.end(), matrix.cells.begin());
    else
        AssembleFromUpper(matrix.order, numbers.data(), matrix.cells.data());
    return matrix;
}

void AddWeightingOptions(CLI::App& app, WeightingArgs& args) {
    app.add_option("--method", args.method, "Weighting: column (the default), eigen or geometric.")
        ->type_name("M");
    app.add_option("--ri", args.table, "Random indices of CR: seed (the default) or saaty.")
        ->type_name("T");
}

WeightingOptions WeightingOf(std::string_view command, const WeightingArgs& args) {
    const std::string prefix = std::string(command) + ": ";
    WeightingOptions options;
    if (!args.method.empty()) {
        const std::optional<WeightMethod> method = ParseWeightMethod(args.method);
        if (!method)
            throw CCliError(prefix + "--method: " + Quoted(args.method) +
                            " is not column, eigen or geometric");
        options.method = *method;
    }
    if (!args.table.empty()) {
        const std::optional<RandomIndexTable> table = ParseRandomIndexTable(args.table);
        if (!table)
            throw CCliError(prefix + "--ri: " + Quoted(args.table) + " is not seed or saaty");
        options.table = *table;
    }
    return options;
}

std::string WeightingLine(const WeightingOptions& options) {
    std::string line = "method: ";
    line += MethodName(options.method);
    line += ", ri: ";
    line += TableName(options.table);
    line += '\n';
    return line;
}

void NameWeighting(Json& json, const WeightingOptions& options) {
    json["method"] = MethodName(options.method);
    json["ri"] = TableName(options.table);
}
