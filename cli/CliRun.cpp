#include "cli/CliMain.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"
#include "engine/ResultText.h"
#include "engine/Score.h"

#include <array>
#include <optional>
#include <vector>

namespace {

constexpr std::string_view kProgram = "ostrel-cli";
constexpr int kMinOrder = 2;
constexpr int kMaxOrder = 15;

constexpr std::string_view kUsage =
    "usage:\n"
    "  ostrel-cli weights [--json] V...\n"
    "      V... is the strict upper triangle of an n x n judgement matrix, row by\n"
    "      row (n(n-1)/2 values, n from 2 to 15); the diagonal is 1 and the lower\n"
    "      triangle holds the reciprocals.\n"
    "  ostrel-cli weights [--json] --matrix V...\n"
    "      V... is the whole matrix, n*n values row by row.\n"
    "  ostrel-cli score [--json] --criteria a,b,c --education a,b,c\n"
    "      --practice a,b,c,d,e --appraisal a,b,c,d --scores s1,...,s12\n"
    "      The composite score of twelve scores and its grade.\n"
    "Numbers are plain decimals with '.' (no NaN, infinities or hexadecimal).\n"
    "Exit status: 0 consistent or scored, 1 inconsistent or bad matrix,\n"
    "2 usage or input error.\n";

// An argument quoted for the one-line error message: control bytes are
// escaped so that the message stays on its line.
std::string Quoted(std::string_view arg) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (const char ch : arg) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7f) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xf];
        } else if (ch == '"' || ch == '\\') {
            text += '\\';
            text += ch;
        } else {
            text += ch;
        }
    }
    text += '"';
    return text;
}

int Fail(std::string& out, std::string& err, std::string_view message) {
    out.clear();
    err.assign(kProgram);
    err += ": ";
    err += message;
    err += '\n';
    return kCliUsageError;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            json += '\\';
            json += ch;
        } else if (byte < 0x20) {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 0xf];
        } else {
            json += ch;
        }
    }
    json += '"';
    return json;
}

// JSON has no not-a-number or infinity: those go out as the strings "NaN",
// "Infinity" and "-Infinity".
std::string JsonNumber(double value) {
    std::string text = FormatNumber(value);
    if (value - value != 0.0)
        return JsonString(text);
    return text;
}

// The order n whose matrix takes `count` values, or nullopt.
std::optional<int> OrderFor(std::size_t count, bool wholeMatrix) {
    for (int n = kMinOrder; n <= kMaxOrder; ++n) {
        const auto need = static_cast<std::size_t>(wholeMatrix ? n * n : n * (n - 1) / 2);
        if (need == count)
            return n;
    }
    return std::nullopt;
}

int RunWeights(std::span<const std::string_view> args, std::string& out, std::string& err) {
    bool json = false;
    bool wholeMatrix = false;
    std::vector<double> values;
    for (const std::string_view arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (arg == "--matrix") {
            wholeMatrix = true;
        } else if (arg.starts_with("--")) {
            return Fail(out, err, "weights: unknown option " + Quoted(arg));
        } else if (const std::optional<double> value = ParseNumber(arg)) {
            values.push_back(*value);
        } else {
            return Fail(out, err, "weights: " + Quoted(arg) + " is not a plain decimal number");
        }
    }
    if (values.empty())
        return Fail(out, err, "weights: no values given");
    const std::optional<int> order = OrderFor(values.size(), wholeMatrix);
    if (!order) {
        const std::string count = std::to_string(values.size());
        if (wholeMatrix)
            return Fail(out, err,
                        "weights: " + count +
                            " values do not make an n x n matrix for n from 2 to 15 "
                            "(--matrix takes n*n values)");
        return Fail(out, err,
                    "weights: " + count +
                        " values do not make the upper triangle of an n x n matrix for n "
                        "from 2 to 15 (it takes n(n-1)/2 values)");
    }
    const int n = *order;

    std::array<double, kMaxOrder * kMaxOrder> matrix{};
    if (wholeMatrix) {
        for (std::size_t i = 0; i < values.size(); ++i)
            matrix[i] = values[i];
    } else {
        // The same assembly as the comparison pages: 1 on the diagonal, the
        // entry above it and its reciprocal below.
        std::size_t next = 0;
        for (int i = 0; i < n; ++i) {
            matrix[static_cast<std::size_t>(i * n + i)] = 1.0;
            for (int j = i + 1; j < n; ++j) {
                const double v = values[next++];
                matrix[static_cast<std::size_t>(i * n + j)] = v;
                matrix[static_cast<std::size_t>(j * n + i)] = 1.0 / v;
            }
        }
    }

    std::array<double, kMaxOrder> weights{};
    AhpDetail detail;
    const int result = CAhpModel::ComputeWeightsDetailed(n, matrix.data(), weights.data(), &detail);
    const bool computed = result != AHP_BAD_MATRIX;

    out.clear();
    if (json) {
        out += "{\"order\": " + std::to_string(n);
        out += ", \"result\": " + JsonString(ResultName(result));
        out += ", \"code\": " + std::to_string(result);
        out += ", \"status\": " + JsonString(ResultStatusText(result));
        if (computed) {
            out += ", \"weights\": [";
            for (int k = 0; k < n; ++k) {
                if (k > 0)
                    out += ", ";
                out += JsonNumber(weights[static_cast<std::size_t>(k)]);
            }
            out += "], \"lambda_max\": " + JsonNumber(detail.lambdaMax);
            out += ", \"ci\": " + JsonNumber(detail.ci);
            out += ", \"cr\": " + JsonNumber(detail.cr);
        } else {
            out += ", \"weights\": null, \"lambda_max\": null, \"ci\": null, \"cr\": null";
        }
        out += "}\n";
    } else {
        out += "result: ";
        out += ResultName(result);
        out += "\nstatus: ";
        out += ResultStatusText(result);
        out += "\norder: " + std::to_string(n) + "\n";
        if (computed) {
            out += "weights:";
            for (int k = 0; k < n; ++k)
                out += " " + FormatNumber(weights[static_cast<std::size_t>(k)]);
            out += "\nlambda_max: " + FormatNumber(detail.lambdaMax);
            out += "\nci: " + FormatNumber(detail.ci);
            out += "\ncr: " + FormatNumber(detail.cr) + "\n";
        }
    }
    return result == AHP_OK ? kCliSuccess : kCliNotConsistent;
}

struct ListOption {
    std::string_view name;
    std::size_t count;
    double* target;
    bool seen = false;
};

// A comma-separated list of exactly option.count numbers into option.target.
bool ParseList(const ListOption& option, std::string_view text, std::string& message) {
    std::size_t got = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (got < option.count) {
            const std::optional<double> value = ParseNumber(item);
            if (!value) {
                message = "score: " + std::string(option.name) + ": " + Quoted(item) +
                          " is not a plain decimal number";
                return false;
            }
            option.target[got] = *value;
        }
        ++got;
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (got != option.count) {
        message = "score: " + std::string(option.name) + " takes " + std::to_string(option.count) +
                  " comma-separated values, got " + std::to_string(got) + " in " + Quoted(text);
        return false;
    }
    return true;
}

int RunScore(std::span<const std::string_view> args, std::string& out, std::string& err) {
    CAhpModel model;
    double scores[12] = {};
    std::array<ListOption, 5> options = {{
        {"--criteria", 3, model.m_criteriaWeights},
        {"--education", 3, model.m_educationWeights},
        {"--practice", 5, model.m_practiceWeights},
        {"--appraisal", 4, model.m_appraisalWeights},
        {"--scores", 12, scores},
    }};
    bool json = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--json") {
            json = true;
            continue;
        }
        ListOption* option = nullptr;
        for (ListOption& candidate : options)
            if (candidate.name == arg)
                option = &candidate;
        if (option == nullptr) {
            if (arg.starts_with("--"))
                return Fail(out, err, "score: unknown option " + Quoted(arg));
            return Fail(out, err, "score: unexpected argument " + Quoted(arg));
        }
        if (option->seen)
            return Fail(out, err, "score: " + std::string(arg) + " given twice");
        if (i + 1 >= args.size())
            return Fail(out, err, "score: " + std::string(arg) + " needs a value");
        std::string message;
        if (!ParseList(*option, args[++i], message))
            return Fail(out, err, message);
        option->seen = true;
    }
    for (const ListOption& option : options)
        if (!option.seen)
            return Fail(out, err, "score: " + std::string(option.name) + " is missing");

    const double total = ComputeTotalScore(model, scores);
    const std::string grade = FormatGrade(total);
    out.clear();
    if (json)
        out = "{\"total\": " + JsonNumber(total) + ", \"grade\": " + JsonString(grade) + "}\n";
    else
        out = "total: " + FormatNumber(total) + "\ngrade: " + grade + "\n";
    return kCliSuccess;
}

} // namespace

int RunCli(std::span<const std::string_view> args, std::string& out, std::string& err) {
    out.clear();
    err.clear();
    if (args.empty())
        return Fail(out, err, "no command given (weights or score; --help shows the usage)");
    const std::string_view command = args[0];
    const auto rest = args.subspan(1);
    if (command == "weights")
        return RunWeights(rest, out, err);
    if (command == "score")
        return RunScore(rest, out, err);
    if (command == "--help" || command == "-h" || command == "help") {
        out.assign(kUsage);
        return kCliSuccess;
    }
    return Fail(out, err,
                "unknown command " + Quoted(command) +
                    " (weights or score; --help shows the usage)");
}
