// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli stability: for every graded student of a class, the interval of
// each weight over which the student's grade band stays the same, and the
// smallest move of one weight that changes it. Rows stream through as in
// grade; nothing grows with the class.
#include "cli/CliCore.h"
#include "cli/SheetOptions.h"

#include "grading/ClassRun.h"
#include "grading/ClassStats.h"
#include "grading/Echo.h"
#include "grading/Evaluation.h"
#include "grading/Input.h"
#include "grading/JudgementsSource.h"
#include "grading/Output.h"
#include "grading/ParallelPass.h"
#include "grading/Stability.h"
#include "grading/StudentColumns.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct StabilityArgs {
    std::string judgements;
    bool json = false;
    std::string level = "criteria";
    std::string input = "-";
    bool inputGiven = false; // after "--"
    SheetArgs sheet;
    std::string jobs; // empty: every core
};

// A finite double in the shortest text that reads back to it (FormatNumber's
// text, without a string of its own).
void AppendNumber(std::string& out, double value) {
    std::array<char, 64> text;
    out.append(text.data(), WriteShortest(text.data(), text.data() + text.size(), value));
}

void AppendCount(std::string& out, std::size_t value) {
    std::array<char, 24> text;
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    out.append(text.data(), written.ptr);
}

// An ID or a name for the text: most are short plain ASCII, which EchoText
// would give back as they are.
void AppendEchoed(std::string& out, std::string_view text) {
    const bool plain =
        text.size() <= kEchoMaxChars && std::all_of(text.begin(), text.end(), [](char c) {
            return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
        });
    if (plain)
        out.append(text);
    else
        out += EchoText(text);
}

// A weight for a person to read: four decimals, as the report shows them.
// to_chars's fixed form costs more than all the rest of a student's line;
// v x 10^4 is within an ulp of its exact value, so away from a tie its
// nearest integer is the correctly rounded four-decimal value. Ties (and
// anything large) go to to_chars.
void AppendFixed4(std::string& out, double value) {
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * 10000;
    const double nearest = std::nearbyint(scaled);
    if (!(magnitude < 1e9) || std::fabs(std::fabs(scaled - nearest) - 0.5) < 1e-6) {
        std::array<char, 64> text;
        const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                           std::chars_format::fixed, 4);
        out.append(text.data(), written.ptr);
        return;
    }
    auto n = static_cast<std::uint64_t>(nearest);
    if (std::signbit(value))
        out += '-';
    AppendCount(out, static_cast<std::size_t>(n / 10000));
    n %= 10000;
    const char digits[5] = {'.', static_cast<char>('0' + n / 1000),
                            static_cast<char>('0' + n / 100 % 10),
                            static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    out.append(digits, 5);
}

void AppendJsonField(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\": ";
}

// Writes the students one by one, as text or JSON.
class CStabilityWriter {
public:
    CStabilityWriter(CBufferedOutput& out, bool json, StabilityLevel level, const CAhpModel& model)
        : m_out(out), m_json(json), m_level(level), m_model(model) {
        for (std::size_t k = 0; k < StabilityWeightCount(level); ++k)
            m_labels.emplace_back(StabilityWeightLabel(level, k));
    }

    void Start(std::string_view levelName) {
        std::string& out = m_out.Buffer();
        const std::size_t count = StabilityWeightCount(m_level);
        if (m_json) {
            out += "{\"level\": \"";
            out += levelName;
            out += "\", \"weights\": [";
            for (std::size_t k = 0; k < count; ++k) {
                out += k > 0 ? ", {\"label\": \"" : "{\"label\": \"";
                out += StabilityWeightLabel(m_level, k);
                out += "\", \"weight\": ";
                AppendNumber(out, StabilityWeightValue(m_model, m_level, k));
                out += '}';
            }
            out += "], \"students\": [";
        } else {
            out += "level: ";
            out += levelName;
            out += "\nweights:";
            for (std::size_t k = 0; k < count; ++k) {
                out += ' ';
                out += StabilityWeightLabel(m_level, k);
                out += ' ';
                AppendNumber(out, StabilityWeightValue(m_model, m_level, k));
            }
            out += '\n';
        }
        m_out.Commit();
    }

    void Student(std::size_t line, std::optional<std::string_view> id,
                 std::optional<std::string_view> name, const RowGrade& grade,
                 const RowStability& stability) {
        AppendStudent(m_out.Buffer(), m_first, line, id, name, grade, stability);
        m_first = false;
        m_out.Commit();
    }

    // A student as Student writes them, into `out`, on any thread: as if
    // after another one (`first` false), with the line left to `lines` to
    // place when it is given.
    void AppendStudent(std::string& out, bool first, std::size_t line,
                       std::optional<std::string_view> id, std::optional<std::string_view> name,
                       const RowGrade& grade, const RowStability& stability,
                       std::vector<PassChunk::LineAt>* lines = nullptr) const {
        if (m_json)
            JsonStudent(out, first, line, id, name, grade, stability, lines);
        else
            TextStudent(out, line, id, name, grade, stability, lines);
    }

    // The students of a chunk of the parallel pass, in the sheet's order.
    void Chunk(const PassChunk& chunk) {
        if (chunk.text.empty())
            return;
        std::string& out = m_out.Buffer();
        const std::size_t at = out.size();
        AppendWithLines(out, chunk);
        // The chunk's first student was written as one after another.
        if (m_json && m_first)
            out.erase(at, 1);
        m_first = false;
        m_out.Commit();
    }

    void Finish() {
        if (m_json)
            m_out.Buffer() += m_first ? "]}\n" : "\n]}\n";
    }

private:
    static void AppendLine(std::string& out, std::size_t line,
                           std::vector<PassChunk::LineAt>* lines) {
        if (lines != nullptr)
            lines->push_back({out.size(), line});
        else
            AppendCount(out, line);
    }

    void JsonStudent(std::string& out, bool first, std::size_t line,
                     std::optional<std::string_view> id, std::optional<std::string_view> name,
                     const RowGrade& grade, const RowStability& stability,
                     std::vector<PassChunk::LineAt>* lines) const {
        out += first ? "\n{\"line\": " : ",\n{\"line\": ";
        AppendLine(out, line, lines);
        out += ", ";
        AppendJsonField(out, "id");
        if (id)
            AppendJsonString(out, *id);
        else
            out += "null";
        out += ", ";
        AppendJsonField(out, "name");
        if (name)
            AppendJsonString(out, *name);
        else
            out += "null";
        out += ", \"total\": ";
        AppendNumber(out, grade.total);
        out += ", \"grade\": \"";
        out += grade.grade;
        out += "\", \"margin\": ";
        if (stability.hasMargin) {
            out += "{\"label\": \"";
            out += m_labels[stability.marginWeight];
            out += "\", \"delta\": ";
            AppendNumber(out, stability.marginDelta);
            out += ", \"to\": \"";
            out += GradeBandsOf(grade.scheme)[stability.marginBand].word;
            out += "\"}";
        } else {
            out += "null";
        }
        out += ", \"intervals\": [";
        for (std::size_t k = 0; k < stability.count; ++k) {
            out += k > 0 ? ", {\"label\": \"" : "{\"label\": \"";
            out += m_labels[k];
            out += "\", \"low\": ";
            AppendNumber(out, stability.intervals[k].low);
            out += ", \"high\": ";
            AppendNumber(out, stability.intervals[k].high);
            out += '}';
        }
        out += "]}";
    }

    // One line: the weights to four decimals (--json has them exact).
    void TextStudent(std::string& out, std::size_t line, std::optional<std::string_view> id,
                     std::optional<std::string_view> name, const RowGrade& grade,
                     const RowStability& stability, std::vector<PassChunk::LineAt>* lines) const {
        out += "line ";
        AppendLine(out, line, lines);
        if (id || name) {
            out += " (";
            if (id)
                AppendEchoed(out, *id);
            if (id && name)
                out += ' ';
            if (name)
                AppendEchoed(out, *name);
            out += ')';
        }
        out += ": ";
        out += grade.grade;
        out += "; margin ";
        if (stability.hasMargin) {
            out += m_labels[stability.marginWeight];
            out += stability.marginDelta > 0 ? " +" : " ";
            AppendFixed4(out, stability.marginDelta);
            out += " -> ";
            out += GradeBandsOf(grade.scheme)[stability.marginBand].word;
        } else {
            out += "none";
        }
        for (std::size_t k = 0; k < stability.count; ++k) {
            out += k > 0 ? ", " : "; ";
            out += m_labels[k];
            out += ' ';
            AppendFixed4(out, stability.intervals[k].low);
            out += "..";
            AppendFixed4(out, stability.intervals[k].high);
        }
        out += '\n';
    }

    CBufferedOutput& m_out;
    bool m_json;
    StabilityLevel m_level;
    const CAhpModel& m_model;
    std::vector<std::string_view> m_labels;
    bool m_first = true;
};

// A stability calculator for each thread that asks (each moves the weights
// of a scratch model of its own), made on the thread's first row.
class CCalculators {
public:
    CCalculators(const CAhpModel& model, StabilityLevel level)
        : m_model(model), m_level(level), m_serial(++s_serials) {}

    CStabilityCalculator& Mine() {
        thread_local std::uint64_t serial = 0;
        thread_local CStabilityCalculator* mine = nullptr;
        if (serial != m_serial) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_made.push_back(std::make_unique<CStabilityCalculator>(m_model, m_level));
            mine = m_made.back().get();
            serial = m_serial;
        }
        return *mine;
    }

private:
    static inline std::atomic<std::uint64_t> s_serials{0};
    const CAhpModel& m_model;
    StabilityLevel m_level;
    std::uint64_t m_serial;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<CStabilityCalculator>> m_made;
};

int RunStability(const StabilityArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "stability");
    StabilityLevel level = StabilityLevel::Criteria;
    if (args.level == "measures")
        level = StabilityLevel::Measures;
    else if (args.level != "criteria")
        throw CCliError("stability: --level: " + Quoted(args.level) +
                        " is not criteria or measures");
    if (args.judgements == "-" && args.input == "-")
        throw CCliError("stability: the judgements and the class cannot both come from the "
                        "standard input (give SHEET or a --judgements file)");
    const SheetOptions options = SheetOptionsOf("stability", args.sheet);
    const unsigned jobs = JobsOf(args.jobs, "stability");
    JudgementsRequest request;
    request.files = {args.judgements};
    request.standardInput = io.inFd;
    const JudgementsSource source = ReadJudgementsSource(request);
    const Evaluation& evaluation = source.evaluation;
    if (RefuseInconsistent("stability", args.judgements, evaluation, io))
        return kCliNotConsistent;

    ClassRunOptions runOptions;
    runOptions.path = args.input;
    runOptions.standardInput = io.inFd;
    runOptions.sheet = options;
    CClassRun run(std::move(runOptions), evaluation.model);
    const StudentColumns columns = FindStudentColumns(run.Grader().Header());

    CBufferedOutput out(io.outFd, &io.out);
    CStabilityWriter writer(out, args.json, level, evaluation.model);
    writer.Start(args.level);
    CBufferedOutput errors(io.errFd, &io.err);
    bool anyBad = false;
    const auto field = [&](const CsvRow& row,
                           std::optional<std::size_t> at) -> std::optional<std::string_view> {
        if (!at)
            return std::nullopt;
        return *at < row.fields.size() ? row.fields[*at] : std::string_view();
    };
    // What was written before an error in the input goes out before the
    // error does, the same for any number of jobs.
    CScaleCheck scale;
    try {
        if (!run.CanRunParallel(jobs)) {
            RowStability stability;
            CStabilityCalculator calculator(evaluation.model, level);
            run.Run([&](const CsvRow& row, const RowGrade& grade, std::string_view problemLines) {
                // An excused student or a platform's points row has no grade
                // to hold.
                if (!grade.graded && !grade.Bad())
                    return;
                if (grade.Bad()) {
                    anyBad = true;
                    errors.Buffer() += problemLines;
                    errors.Commit();
                    return;
                }
                scale.Add(grade.total);
                calculator.Compute(grade, stability);
                writer.Student(row.line, field(row, columns.id), field(row, columns.name), grade,
                               stability);
            });
        } else {
            // Each student's stability on the workers, written out in the
            // sheet's order.
            CCalculators calculators(evaluation.model, level);
            run.RunParallel(
                jobs,
                [&](const CsvRow& row, const RowGrade& grade, PassChunk& chunk) {
                    if (!grade.graded)
                        return;
                    chunk.numbers.push_back(grade.total);
                    thread_local RowStability stability;
                    calculators.Mine().Compute(grade, stability);
                    writer.AppendStudent(chunk.text, false, row.line, field(row, columns.id),
                                         field(row, columns.name), grade, stability, &chunk.lines);
                },
                [&](PassChunk& chunk) {
                    for (const double total : chunk.numbers)
                        scale.Add(total);
                    writer.Chunk(chunk);
                    for (const PassChunk::BadRow& bad : chunk.bad) {
                        anyBad = true;
                        AppendProblemLines(errors.Buffer(), run.Sheet(), bad.line, bad.grade,
                                           options.language);
                        errors.Commit();
                    }
                },
                // A student's stability takes three to twenty times the bytes
                // of their row.
                CParallelPass::kChunkBytes / 16);
        }
    } catch (const CInputError&) {
        out.Flush();
        throw;
    }
    writer.Finish();
    out.Flush();
    const std::string warning = scale.Warning(options.scheme, options.language);
    if (!warning.empty())
        errors.Buffer() += warning + "\n";
    errors.Flush();
    if (out.Error() != 0)
        throw CCliError("stability: cannot write to standard output: " + ErrorText(out.Error()));
    return anyBad ? kCliUsageError : kCliSuccess;
}

} // namespace

CliCommand AddStabilityCommand(CLI::App& program) {
    auto args = std::make_shared<StabilityArgs>();
    CLI::App* app = program.add_subcommand(
        "stability", "How firm each student's grade is: the weights' intervals that keep it.");
    app->footer(
        "For every graded student of SHEET (as grade reads it; '-' or nothing: the\n"
        "standard input), the interval of each weight over which the student's grade band\n"
        "stays the same, clamped to [0, 1], and the margin: the smallest move of one weight\n"
        "that changes the band (signed, the new weight minus the old), and to which band.\n"
        "--level criteria (the default) moves one criterion's weight and rescales the other\n"
        "two in proportion (the local weights stay); --level measures moves one measure's\n"
        "local weight and rescales its siblings (the criteria weights stay). Every end is\n"
        "checked with the grade's own arithmetic: the band holds at it and not one double\n"
        "past it. Bad rows are reported as grade reports them and left out.\n"
        "Exit status: 0 every row graded, 1 judgements not consistent (nothing graded),\n"
        "2 a usage error, a bad row or a failed write.");
    app->add_option("--judgements", args->judgements, "The judgements file (see evaluate).")
        ->type_name("FILE")
        ->required();
    app->add_flag("--json", args->json, "One JSON object instead of text.");
    app->add_option("--level", args->level, "Which weights move: criteria or measures.")
        ->type_name("L");
    AddSheetOptions(*app, args->sheet, false);
    AddJobsOption(*app, args->jobs);
    app->add_option("SHEET", args->input, "The class's score sheet, or '-'.")->type_name("");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunStability(*args, *app, io); },
            [args, app](const std::string& word) {
                if (args->inputGiven || app->count("SHEET") > 0)
                    return false;
                if (word.empty())
                    throw CCliError("stability: SHEET: an empty value");
                args->input = word;
                args->inputGiven = true;
                return true;
            }};
}
