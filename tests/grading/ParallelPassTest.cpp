// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel pass against the one-thread pass: the same graded sheet and
// the same error lines, byte for byte, whatever the number of workers, the
// size the chunks are cut at and the pieces the input arrives in; and the
// row ends it cuts at. The same for workbooks, whose sheet the workers read
// in chunks of rows. Built with ThreadSanitizer by scripts/checks/tsan.
#include "grading/ParallelPass.h"
#include "grading/ClassRun.h"
#include "grading/Evaluation.h"
#include "grading/GradedSheet.h"
#include "grading/Grader.h"
#include "grading/InputError.h"
#include "grading/Judgements.h"
#include "grading/Output.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

const Evaluation& Example() {
    static const Evaluation evaluation =
        Evaluate(ReadJudgementsFile(std::string(OSTREL_EXAMPLES) + "/judgements.json", 0));
    return evaluation;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file in memory holding `text`, read from its start.
class CMemoryFile {
public:
    explicit CMemoryFile(const std::string& text) : m_fd(::memfd_create("sheet", MFD_CLOEXEC)) {
        if (m_fd < 0 ||
            ::write(m_fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::lseek(m_fd, 0, SEEK_SET) != 0)
            throw std::runtime_error("memfd");
    }
    ~CMemoryFile() { ::close(m_fd); }
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

struct Graded {
    std::string sheet;
    std::string errors;
    bool operator==(const Graded&) const = default;
};

Graded OneThread(const std::string& input) {
    CMemoryFile file(input);
    CClassPass pass(file.Fd(), "sheet", Example().model);
    Graded graded;
    CBufferedOutput out(-1, &graded.sheet);
    CGradedSheetWriter sheet(out, pass.Grader(), pass.LineEnd());
    sheet.Header();
    pass.Run([&](const CsvRow& row, const RowGrade& grade) {
        sheet.Row(row, grade);
        if (!grade.graded)
            AppendProblemLines(graded.errors, pass.Source(), row, grade);
    });
    out.Flush();
    return graded;
}

// The header from a file, the rest from a source that gives `piece` bytes
// at a time: the header's line end may be split from its LF, and every
// chunk is put together from many reads.
Graded Parallel(const std::string& input, unsigned jobs, std::size_t chunk, std::size_t piece) {
    const std::size_t headerEnd = input.find_first_of("\r\n") + 1;
    CMemoryFile file(input.substr(0, headerEnd));
    CClassPass pass(file.Fd(), "sheet", Example().model);
    std::size_t at = headerEnd;
    const ByteSource source = [&](char* into, std::size_t room) {
        const std::size_t n = std::min({room, piece, input.size() - at});
        input.copy(into, n, at);
        at += n;
        return n;
    };
    Graded graded;
    CBufferedOutput out(-1, &graded.sheet);
    CGradedSheetWriter sheet(out, pass.Grader(), pass.LineEnd());
    sheet.Header();
    CParallelPass parallel(pass, source, jobs, chunk);
    const bool ended =
        parallel.Run([&](const CsvRow& row, const RowGrade& grade,
                         PassChunk& chunk) { sheet.AppendRow(chunk.text, row, grade); },
                     [&](PassChunk& chunk) {
                         out.Buffer() += chunk.text;
                         for (const PassChunk::BadRow& bad : chunk.bad)
                             AppendProblemLines(graded.errors, pass.Source(), bad.line, bad.grade);
                     });
    EXPECT_TRUE(ended);
    out.Flush();
    return graded;
}

std::string Header(const char* lineEnd = "\n") {
    std::string text = "学号";
    for (const char* label : kMeasureLabels)
        text += std::string(",") + label;
    return text + lineEnd;
}

std::string Scores(int r) {
    std::string text;
    // Appended piece by piece: GCC 12 at -O3 warns (falsely) of overlapping
    // copies in a literal + std::string.
    for (int m = 0; m < kMeasureCount; ++m) {
        text += ',';
        text += std::to_string((r * 7 + m) % 11);
        if (m % 3 == 0)
            text += ".5";
    }
    return text;
}

// Sheets of every shape the reader knows, each as a whole input.
std::vector<std::pair<std::string, std::string>> Shapes() {
    std::vector<std::pair<std::string, std::string>> shapes;
    shapes.emplace_back("every shape of the test file",
                        ReadFile(std::string(OSTREL_CLI_DATA) + "/class-shapes.csv"));
    std::string plain = Header();
    for (int r = 0; r < 300; ++r)
        plain += std::to_string(r) + Scores(r) + "\n";
    shapes.emplace_back("plain rows", plain);
    std::string quoted = Header("\r\n");
    for (int r = 0; r < 120; ++r) {
        // Quoted ids with commas, doubled quotes and line breaks of both
        // kinds, a quote inside an unquoted field, text after a closing
        // quote, bad cells and short rows among them.
        const std::string ids[] = {"\"a,b\"",
                                   "\"say \"\"hi\"\"\"",
                                   "\"two\nlines\"",
                                   "\"cr\r\nlf\"",
                                   "ab\"c",
                                   "\"x\"y",
                                   "\xef\xbb\xbfmark",
                                   ""};
        quoted += ids[r % 8] + (r % 13 == 5 ? ",,1,2" : Scores(r)) + (r % 17 == 3 ? ",x" : "");
        quoted += r % 5 == 0 ? "\n" : "\r\n";
    }
    shapes.emplace_back("quotes, CR LF and bad rows", quoted);
    std::string lone = Header("\r");
    for (int r = 0; r < 80; ++r)
        lone += "\"q\r" + std::to_string(r) + "\"" + Scores(r) + "\r";
    shapes.emplace_back("lone CR line ends", lone);
    shapes.emplace_back("an unclosed quote at the end",
                        Header() + "1" + Scores(1) + "\n\"open" + Scores(2) + "\n3" + Scores(3));
    shapes.emplace_back("no rows", Header());
    shapes.emplace_back("an empty last line and blank rows",
                        Header("\r\n") + "\r\n\n1" + Scores(1) + "\r\n\r\n");
    return shapes;
}

// `text` with every comma, those inside quotes too, made `separator`: the
// same sheet as the reader sees it once it has chosen the separator from
// the header.
std::string WithSeparator(std::string text, char separator) {
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

TEST(ParallelPass, TheSameBytesAsOneThread) {
    for (const char separator : {',', ';', '\t'})
        for (const auto& [what, commaInput] : Shapes()) {
            const std::string input = WithSeparator(commaInput, separator);
            const Graded expected = OneThread(input);
            for (const unsigned jobs : {1u, 2u, 5u})
                for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64},
                                                std::size_t{1000}, CParallelPass::kChunkBytes})
                    for (const std::size_t piece :
                         {std::size_t{1}, std::size_t{3}, std::size_t{4096}})
                        EXPECT_EQ(Parallel(input, jobs, chunk, piece), expected)
                            << what << ", separator " << int(separator) << ", " << jobs
                            << " jobs, chunks of " << chunk << ", pieces of " << piece;
        }
}

TEST(ParallelPass, CutsOnlyAtRowEnds) {
    struct Case {
        const char* text;
        std::size_t end;
    };
    const Case cases[] = {
        {"", 0},
        {"a,b", 0},
        {"a\nb", 2},
        {"a\r\nb\r\n", 6},
        {"a\rb", 2},
        {"a\r", 0}, // its LF may follow
        {"a\r\n\r", 3},
        {"\"x\ny\"\n", 6},
        {"\"x\ny\n", 0},        // still inside the quotes
        {"ab\"c\nd", 5},        // a quote inside a field is text
        {"\"a\"\"\n\"\n", 7},   // a doubled quote does not close
        {"\"a\"b\nc", 5},       // text after the closing quote
        {"1,\"q,\r\n\"\r", 0},  // the CR after the quote may have its LF to come
        {"1,\"q,\r\n\"\rx", 9}, // and here it has not
        {"1,\"a,\nb\"\n2", 9},  // a quote after a separator opens a field
        {"1,a\"b,\nc", 7},      // but not after other text
    };
    // The same cases with each separator, in bytes and in UTF-16 units.
    for (const char separator : {',', ';', '\t'})
        for (const Case& c : cases) {
            const std::string text = WithSeparator(c.text, separator);
            EXPECT_EQ(CsvLastRowEnd(text, separator), c.end) << text;
            const std::u16string units(text.begin(), text.end());
            EXPECT_EQ(CsvLastRowEnd(units, char16_t(separator)), c.end) << text;
        }
}

// A source that gives the same row for ever, or fails after `failAfter`
// bytes.
ByteSource EndlessRows(std::size_t failAfter = ~std::size_t{0}) {
    std::string row = "1";
    row += Scores(1);
    row += '\n';
    return [row, at = std::size_t{0}, failAfter](char* into, std::size_t room) mutable {
        if (at >= failAfter)
            throw CInputError("sheet: cannot read: Input/output error");
        for (std::size_t i = 0; i < room; ++i)
            into[i] = row[(at + i) % row.size()];
        at += room;
        return room;
    };
}

TEST(ParallelPass, StopsBetweenChunksAndReportsProgress) {
    CMemoryFile file(Header());
    CClassPass pass(file.Fd(), "sheet", Example().model);
    std::atomic<bool> stop{false};
    std::vector<std::uint64_t> progress;
    CClassPass::Control control;
    control.stop = &stop;
    control.progress = [&](std::uint64_t bytes) { progress.push_back(bytes); };
    std::size_t chunks = 0;
    CParallelPass parallel(pass, EndlessRows(), 3, 4096);
    EXPECT_FALSE(parallel.Run([](const CsvRow&, const RowGrade&, PassChunk&) {},
                              [&](PassChunk&) {
                                  if (++chunks == 20)
                                      stop = true;
                              },
                              control));
    EXPECT_EQ(chunks, 20u);
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
}

// A read error ends the pass with the error, every worker joined first; so
// does an exception of a worker.
TEST(ParallelPass, ErrorsComeOutOfRun) {
    {
        CMemoryFile file(Header());
        CClassPass pass(file.Fd(), "sheet", Example().model);
        CParallelPass parallel(pass, EndlessRows(1 << 20), 4, 4096);
        EXPECT_THROW(
            parallel.Run([](const CsvRow&, const RowGrade&, PassChunk&) {}, [](PassChunk&) {}),
            CInputError);
    }
    {
        CMemoryFile file(Header());
        CClassPass pass(file.Fd(), "sheet", Example().model);
        CParallelPass parallel(pass, EndlessRows(1 << 20), 4, 4096);
        std::atomic<int> rows{0};
        EXPECT_THROW(parallel.Run(
                         [&](const CsvRow&, const RowGrade&, PassChunk&) {
                             if (++rows == 1000)
                                 throw std::runtime_error("worker");
                         },
                         [](PassChunk&) {}),
                     std::runtime_error);
    }
}

// What a pass gave before it ended, and the error it ended with.
struct Outcome {
    std::string sheet;
    std::string errors;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    return out << outcome.sheet.size() << " bytes, " << outcome.errors.size()
               << " bytes of row errors, ending in \"" << outcome.error << "\"";
}

// The sheet read from `fd` as grade reads it: on one thread (jobs 0) or by
// the parallel pass with `jobs` workers, the rows it takes over after the
// header read from the file itself.
Outcome GradeFd(int fd, unsigned jobs, std::size_t chunk) {
    Outcome outcome;
    try {
        CClassPass pass(fd, "sheet", Example().model);
        CBufferedOutput out(-1, &outcome.sheet);
        CGradedSheetWriter sheet(out, pass.Grader(), pass.LineEnd());
        sheet.Header();
        try {
            if (jobs == 0) {
                pass.Run([&](const CsvRow& row, const RowGrade& grade) {
                    sheet.Row(row, grade);
                    if (grade.Bad())
                        AppendProblemLines(outcome.errors, pass.Source(), row, grade);
                });
            } else {
                CParallelPass parallel(pass, SheetByteSource(*pass.CsvReader(), pass.Source()),
                                       jobs, chunk);
                parallel.Run([&](const CsvRow& row, const RowGrade& grade,
                                 PassChunk& chunk) { sheet.AppendRow(chunk.text, row, grade); },
                             [&](PassChunk& chunk) {
                                 out.Write(chunk.text);
                                 for (const PassChunk::BadRow& bad : chunk.bad)
                                     AppendProblemLines(outcome.errors, pass.Source(), bad.line,
                                                        bad.grade);
                             });
            }
        } catch (...) {
            out.Flush();
            throw;
        }
        out.Flush();
    } catch (const CInputError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

Outcome GradeFile(const std::string& input, unsigned jobs, std::size_t chunk) {
    CMemoryFile file(input);
    return GradeFd(file.Fd(), jobs, chunk);
}

// The same through a pipe written a few bytes at a time, so that the header
// is decided on its first line and the rest streams.
Outcome GradePipe(const std::string& input, unsigned jobs, std::size_t chunk) {
    int ends[2];
    if (::pipe(ends) != 0)
        throw std::runtime_error("pipe");
    std::thread writer([&] {
        for (std::size_t at = 0; at < input.size(); at += 509) {
            const std::size_t n = std::min<std::size_t>(509, input.size() - at);
            if (::write(ends[1], input.data() + at, n) != static_cast<ssize_t>(n))
                break;
        }
        ::close(ends[1]);
    });
    const Outcome outcome = GradeFd(ends[0], jobs, chunk);
    // The pass may end early on an error: the writer must not block.
    std::string rest(4096, '\0');
    while (::read(ends[0], rest.data(), rest.size()) > 0) {
    }
    writer.join();
    ::close(ends[0]);
    return outcome;
}

// UTF-8 text in another encoding, through iconv.
std::string Encoded(const std::string& text, const char* encoding) {
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    std::string out(4 * text.size() + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Rows of names and ids that are not ASCII, with quoted fields spanning
// line ends, between `lineEnd`s.
std::string Chinese(int rows, const std::string& lineEnd) {
    std::string text = Header(lineEnd.c_str());
    for (int r = 0; r < rows; ++r) {
        // é is four bytes in GB18030, two of them digits.
        text +=
            r % 4 == 1 ? "\"王é" + std::to_string(r) + ",\n小明\"\"\"" : "李" + std::to_string(r);
        text += Scores(r) + lineEnd;
    }
    return text;
}

// Sheets whose bytes the workers decode or check: every one graded on
// every core, from a file and from a pipe, is what one thread gives, rows
// before an error and the error's line and text included.
TEST(ParallelPass, DecodesOnTheWorkersAsOneThreadDoes) {
    std::vector<std::pair<std::string, std::string>> sheets;
    // Past the 64 KiB a file's encoding is decided on, so that a late bad
    // byte is an error, not a sign of GB18030.
    const std::string utf8 = Chinese(2500, "\r\n");
    sheets.emplace_back("UTF-8", utf8);
    sheets.emplace_back("UTF-8, lone CR line ends", Chinese(2000, "\r"));
    sheets.emplace_back("GB18030", Encoded(utf8, "GB18030"));
    sheets.emplace_back("UTF-16LE", "\xff\xfe" + Encoded(utf8, "UTF-16LE"));
    sheets.emplace_back("UTF-16BE, lone CR line ends",
                        "\xfe\xff" + Encoded(Chinese(2000, "\r"), "UTF-16BE"));
    const std::size_t late = utf8.size() * 3 / 4;
    sheets.emplace_back("UTF-8, a bad byte in a late chunk",
                        utf8.substr(0, late) + "\xff" + utf8.substr(late));
    sheets.emplace_back("UTF-8, a bad byte inside a quoted field over lines",
                        utf8.substr(0, utf8.rfind("小明")) + "\xc3\x28" +
                            utf8.substr(utf8.rfind("小明")));
    sheets.emplace_back("UTF-8, a character cut off by the end", utf8 + "1,\xe5\xad");
    const std::string gb = Encoded(utf8, "GB18030");
    sheets.emplace_back("GB18030, a bad pair in a late chunk", gb.substr(0, gb.size() * 3 / 4) +
                                                                   "\x81\x20" +
                                                                   gb.substr(gb.size() * 3 / 4));
    sheets.emplace_back("GB18030, a character cut off by the end", gb + "1,\x81\x30");
    const std::string le = Encoded(utf8, "UTF-16LE");
    const std::size_t unit = le.size() * 3 / 4 / 2 * 2;
    sheets.emplace_back("UTF-16LE, a lone surrogate in a late chunk",
                        "\xff\xfe" + le.substr(0, unit) + std::string("\x00\xdc", 2) +
                            le.substr(unit));
    sheets.emplace_back("UTF-16LE, an odd byte at the end", "\xff\xfe" + le + "1");
    for (const auto& [what, input] : sheets) {
        const Outcome expected = GradeFile(input, 0, 0);
        const Outcome piped = GradePipe(input, 0, 0);
        EXPECT_GT(expected.sheet.size(), 30000u) << what;
        const bool bad =
            what.find(',') != std::string::npos && what.find("CR") == std::string::npos;
        EXPECT_EQ(expected.error.empty(), !bad) << what << ": " << expected.error;
        EXPECT_EQ(piped, expected) << what << ", one thread from a pipe";
        for (const unsigned jobs : {1u, 3u})
            for (const std::size_t chunk : {std::size_t{64}, std::size_t{4096}}) {
                EXPECT_EQ(GradeFile(input, jobs, chunk), expected)
                    << what << ", " << jobs << " jobs, chunks of " << chunk;
                EXPECT_EQ(GradePipe(input, jobs, chunk), piped)
                    << what << ", " << jobs << " jobs, chunks of " << chunk << ", from a pipe";
            }
    }
}

// The report's figures gathered on the workers are one thread's: counts,
// bands, every total in order, the sums to the bit, the class list, the
// problem lines, the stability figures and the checksum; and each graded
// row's own stability, for the front, in the sheet's order.
TEST(ParallelPass, GathersTheReportAsOneThreadDoes) {
    std::string text = Chinese(1500, "\r\n");
    text += "1,x" + Scores(1) + "\n\"2\"" + Scores(2) + ",extra\n";
    for (int r = 0; r < 40; ++r) {
        // Every third one excused: its first score "EX".
        const std::string scores = Scores(r);
        text += "\"q\n" + std::to_string(r) + "\"" +
                (r % 3 == 0 ? ",EX" + scores.substr(scores.find(',', 1)) : scores) + "\n";
    }
    CMemoryFile file(text);
    const std::string path = "/proc/self/fd/" + std::to_string(file.Fd());
    std::array<std::vector<RowStability>, 2> firmness; // of one thread, of three
    const auto gather = [&](unsigned jobs) {
        ::lseek(file.Fd(), 0, SEEK_SET);
        ClassRunOptions options;
        options.path = path;
        options.report = true;
        options.checksum = true;
        auto run = std::make_unique<CClassRun>(options, Example().model);
        std::vector<RowStability>& firm = firmness[jobs == 1 ? 0 : 1];
        if (jobs == 1)
            EXPECT_TRUE(run->Run([&](const CsvRow&, const RowGrade& grade, std::string_view) {
                if (grade.graded)
                    firm.push_back(run->LastRowStability());
            }));
        else
            EXPECT_TRUE(run->RunParallel(
                jobs,
                // The graded rows counted on the worker, beside the chunk.
                [](const CsvRow&, const RowGrade& grade, PassChunk& chunk) {
                    if (!chunk.extra.has_value())
                        chunk.extra = std::size_t{0};
                    std::any_cast<std::size_t&>(chunk.extra) += grade.graded ? 1 : 0;
                },
                [&](PassChunk& chunk) {
                    const std::size_t* graded = std::any_cast<std::size_t>(&chunk.extra);
                    EXPECT_EQ(run->ChunkStability().size(), graded ? *graded : 0);
                    for (const RowStability* row : run->ChunkStability())
                        firm.push_back(*row);
                    chunk.extra.reset();
                },
                1000));
        return run;
    };
    const auto one = gather(1);
    const auto three = gather(3);
    const ClassStats& a = one->Stats();
    const ClassStats& b = three->Stats();
    EXPECT_GT(a.graded, 1400u);
    EXPECT_EQ(a.students.size(), a.graded); // listed, at most 2000
    EXPECT_GT(a.bad, 1u);
    EXPECT_GT(a.excused, 1u);
    EXPECT_EQ(std::tie(a.rows, a.graded, a.bad, a.excused, a.bands, a.totals, a.problemLines),
              std::tie(b.rows, b.graded, b.bad, b.excused, b.bands, b.totals, b.problemLines));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(a.totalSum.Value()),
              std::bit_cast<std::uint64_t>(b.totalSum.Value()));
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.measureSums[m].Value()),
                  std::bit_cast<std::uint64_t>(b.measureSums[m].Value()));
    ASSERT_EQ(a.students.size(), b.students.size());
    for (std::size_t i = 0; i < a.students.size(); ++i)
        EXPECT_EQ(std::tie(a.students[i].id, a.students[i].name, a.students[i].total,
                           a.students[i].grade, a.students[i].line),
                  std::tie(b.students[i].id, b.students[i].name, b.students[i].total,
                           b.students[i].grade, b.students[i].line));
    const StabilityStats& x = one->Stability();
    const StabilityStats& y = three->Stability();
    EXPECT_EQ(std::tie(x.students, x.changing, x.borderlineCount, x.bins),
              std::tie(y.students, y.changing, y.borderlineCount, y.bins));
    ASSERT_EQ(x.borderline.size(), y.borderline.size());
    for (std::size_t i = 0; i < x.borderline.size(); ++i)
        EXPECT_EQ(std::tie(x.borderline[i].line, x.borderline[i].id, x.borderline[i].delta),
                  std::tie(y.borderline[i].line, y.borderline[i].id, y.borderline[i].delta));
    ASSERT_EQ(firmness[0].size(), a.graded);
    ASSERT_EQ(firmness[1].size(), a.graded);
    for (std::size_t i = 0; i < a.graded; ++i) {
        const RowStability& p = firmness[0][i];
        const RowStability& q = firmness[1][i];
        for (std::size_t k = 0; k < p.intervals.size(); ++k)
            EXPECT_EQ(std::tie(p.intervals[k].low, p.intervals[k].high),
                      std::tie(q.intervals[k].low, q.intervals[k].high))
                << "graded row " << i << ", weight " << k;
        EXPECT_EQ(std::tie(p.hasMargin, p.marginWeight, p.marginDelta, p.marginBand),
                  std::tie(q.hasMargin, q.marginWeight, q.marginDelta, q.marginBand))
            << "graded row " << i;
    }
    EXPECT_EQ(one->Sha256().size(), 64u);
    EXPECT_EQ(three->Sha256(), one->Sha256());
}

// The class list is kept for up to 2000 graded students and dropped past
// them, on any number of threads, wherever the limit falls among the chunks.
TEST(ParallelPass, KeepsTheClassListToItsLimitAsOneThreadDoes) {
    for (const std::size_t rows : {ClassStats::kMaxListed, ClassStats::kMaxListed + 1}) {
        CMemoryFile file(Chinese(static_cast<int>(rows), "\n"));
        const std::string path = "/proc/self/fd/" + std::to_string(file.Fd());
        std::vector<std::vector<std::pair<std::size_t, std::string>>> lists;
        for (const unsigned jobs : {1u, 3u}) {
            ::lseek(file.Fd(), 0, SEEK_SET);
            ClassRunOptions options;
            options.path = path;
            options.report = true;
            CClassRun run(options, Example().model);
            if (jobs == 1)
                EXPECT_TRUE(run.Run([](const CsvRow&, const RowGrade&, std::string_view) {}));
            else
                EXPECT_TRUE(run.RunParallel(
                    jobs, [](const CsvRow&, const RowGrade&, PassChunk&) {}, [](PassChunk&) {},
                    1000));
            EXPECT_EQ(run.Stats().graded, rows);
            auto& list = lists.emplace_back();
            for (const ClassStats::Student& student : run.Stats().students)
                list.emplace_back(student.line, student.name + " " + student.grade);
        }
        EXPECT_EQ(lists[0].size(), rows <= ClassStats::kMaxListed ? rows : 0u);
        EXPECT_EQ(lists[1], lists[0]) << rows << " students";
    }
}

} // namespace

namespace {

// A workbook whose first sheet is `sheetXml`, with `strings` as its shared
// strings, in a file of its own that goes with it.
class CWorkbookFile {
public:
    CWorkbookFile(const std::string& sheetXml, const std::string& strings) {
        static int serial = 0;
        m_path = (std::filesystem::temp_directory_path() /
                  ("ostrel-parallel-" + std::to_string(::getpid()) + "-" +
                   std::to_string(++serial) + ".xlsx"))
                     .string();
        const std::string workbook =
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"成绩\" sheetId=\"1\" r:id=\"rId1\"/>"
            "</sheets></workbook>";
        const std::string rels = "<Relationships><Relationship Id=\"rId1\" "
                                 "Target=\"worksheets/sheet1.xml\"/></Relationships>";
        const std::string stringsXml = "<sst>" + strings + "</sst>";
        int error = 0;
        zip_t* zip = zip_open(m_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (zip == nullptr)
            throw std::runtime_error("zip_open");
        const std::pair<const char*, const std::string*> parts[] = {
            {"xl/workbook.xml", &workbook},
            {"xl/_rels/workbook.xml.rels", &rels},
            {"xl/sharedStrings.xml", &stringsXml},
            {"xl/worksheets/sheet1.xml", &sheetXml}};
        for (const auto& [name, data] : parts) {
            zip_source_t* source = zip_source_buffer(zip, data->data(), data->size(), 0);
            if (source == nullptr || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0)
                throw std::runtime_error("zip_file_add");
        }
        if (zip_close(zip) != 0)
            throw std::runtime_error("zip_close");
    }
    ~CWorkbookFile() { std::filesystem::remove(m_path); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The sheet graded with the report's figures gathered, as grade and report
// run it: on one thread (jobs 0) or on `jobs` workers reading chunks cut at
// `chunk` bytes.
Outcome GradeWorkbook(const std::string& path, unsigned jobs, std::size_t chunk,
                      std::string* figures = nullptr, std::size_t* chunks = nullptr) {
    Outcome outcome;
    try {
        ClassRunOptions options;
        options.path = path;
        options.report = true;
        CClassRun run(options, Example().model);
        CBufferedOutput out(-1, &outcome.sheet);
        CGradedSheetWriter sheet(out, run.Grader(), run.LineEnd());
        sheet.Header();
        try {
            if (jobs == 0) {
                run.Run([&](const CsvRow& row, const RowGrade& grade, std::string_view lines) {
                    sheet.Row(row, grade);
                    outcome.errors += lines;
                });
            } else {
                EXPECT_TRUE(run.CanRunParallel(jobs));
                run.RunParallel(
                    jobs,
                    [&](const CsvRow& row, const RowGrade& grade, PassChunk& chunk) {
                        sheet.AppendRow(chunk.text, row, grade);
                    },
                    [&](PassChunk& chunk) {
                        if (chunks != nullptr)
                            ++*chunks;
                        out.Write(chunk.text);
                        for (const PassChunk::BadRow& bad : chunk.bad)
                            AppendProblemLines(outcome.errors, run.Sheet(), bad.line, bad.grade,
                                               OutputLanguage::En);
                    },
                    chunk);
            }
        } catch (...) {
            out.Flush();
            throw;
        }
        out.Flush();
        if (figures != nullptr) {
            const ClassStats& stats = run.Stats();
            *figures =
                std::to_string(stats.graded) + " graded, " + std::to_string(stats.bad) + " bad:";
            for (const std::string& line : stats.problemLines)
                *figures += " " + line;
            for (const auto& student : stats.students)
                *figures += " " + std::to_string(student.line) + student.grade;
        }
    } catch (const CInputError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

// UTF-8 text as XML character references, for a part in another encoding.
std::string CharacterReferences(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        unsigned code = length == 1 ? lead : lead & (0x3fu >> (length - 1));
        for (int k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3fu);
        out += "&#" + std::to_string(code) + ";";
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string InlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Row `r` of a class (its number and its cells' references left out when
// not `numbered`): an id, then the twelve scores, a shared string among
// them; every seventh row has a bad score.
std::string StudentRow(int r, bool numbered, const std::string& prefix = "") {
    const std::string n = std::to_string(r);
    std::string row = "<" + prefix + "row" + (numbered ? " r=\"" + n + "\"" : "") + ">";
    const auto ref = [&](char column) {
        return numbered ? " r=\"" + std::string(1, column) + n + "\"" : std::string();
    };
    row += "<" + prefix + "c" + ref('A') + " t=\"inlineStr\"><" + prefix + "is><" + prefix + "t>s" +
           n + "</" + prefix + "t></" + prefix + "is></" + prefix + "c>";
    for (int m = 0; m < kMeasureCount; ++m) {
        const char column = static_cast<char>('B' + m);
        if (m == 3)
            row += "<" + prefix + "c" + ref(column) + " t=\"s\"><" + prefix + "v>" +
                   std::to_string(r % 2) + "</" + prefix + "v></" + prefix + "c>";
        else
            row += "<" + prefix + "c" + ref(column) + "><" + prefix + "v>" +
                   (r % 7 == 3 && m == 5 ? "abc" : std::to_string((r * 3 + m) % 10) + ".25") +
                   "</" + prefix + "v></" + prefix + "c>";
    }
    return row + "</" + prefix + "row>";
}

std::string HeaderRow(int r, const std::string& prefix = "", bool references = false) {
    const std::string n = std::to_string(r);
    std::string row = "<" + prefix + "row r=\"" + n + "\">";
    const auto text = [&](const std::string& label) {
        return references ? CharacterReferences(label) : label;
    };
    std::string cell = InlineCell("A" + n, text("学号"));
    for (int m = 0; m < kMeasureCount; ++m)
        cell += InlineCell(std::string(1, static_cast<char>('B' + m)) + n, text(kMeasureLabels[m]));
    if (!prefix.empty()) {
        for (const char* name : {"<c ", "</c>", "<is>", "</is>", "<t>", "</t>"}) {
            const std::string from = name;
            const std::string to = from.substr(0, from[1] == '/' ? 2 : 1) + prefix +
                                   from.substr(from[1] == '/' ? 2 : 1);
            for (std::size_t at = cell.find(from); at != std::string::npos;
                 at = cell.find(from, at + to.size())) {
                cell.replace(at, from.size(), to);
            }
        }
    }
    return row + cell + "</" + prefix + "row>";
}

std::string Rows(int from, int to, bool numbered, const std::string& between = "") {
    std::string rows;
    for (int r = from; r <= to; ++r)
        rows += StudentRow(r, numbered) + between;
    return rows;
}

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                          "<worksheet xmlns=\"main\"><dimension ref=\"A1\"/><sheetData>";
const std::string kTail = "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
const std::string kStrings = "<si><t>7</t></si><si><r><t>8.</t></r><r><t>5</t></r></si>";

} // namespace

// Workbooks read in chunks of rows on the workers, cut anywhere from every
// row to the default, are what one thread reads: the rows, the problem
// lines with their cells, the report's figures, and the error a damaged or
// hostile sheet ends with, after the same rows.
TEST(ParallelPass, ReadsWorkbooksInChunksAsOneThreadDoes) {
    const std::string header = HeaderRow(1);
    const std::string numbered = Rows(2, 60, true);
    std::string late = Rows(2, 45, true, "\n");
    const std::string bigCell((std::size_t{1} << 20) + 1, '9');
    std::string nested;
    for (int d = 0; d < 70; ++d)
        nested += "<x>";
    const std::vector<std::pair<std::string, std::string>> sheets = {
        {"numbered rows", kHead + header + numbered + kTail},
        {"rows apart on lines of their own, CR LF and lone CR",
         kHead + "\n" + header + "\r\n" + Rows(2, 30, true, "\n") + Rows(31, 60, true, "\r") +
             "\r\n" + kTail},
        {"no row numbers and no cell references",
         kHead + header + Rows(2, 60, false, "\n") + kTail},
        {"numbered rows after unnumbered ones",
         kHead + header + Rows(2, 20, false) + Rows(30, 60, true) + Rows(61, 64, false) + kTail},
        {"title rows, an empty row and gaps",
         kHead + "<row r=\"1\">" + InlineCell("A1", "二班") + "</row><row r=\"2\"/>" +
             HeaderRow(3) + Rows(4, 20, true) + "<row r=\"21\"><c r=\"A21\"/></row>" +
             Rows(25, 60, true) + kTail},
        {"a namespace prefix", "<x:worksheet xmlns:x=\"main\"><x:sheetData>" + HeaderRow(1, "x:") +
                                   [] {
                                       std::string rows;
                                       for (int r = 2; r < 40; ++r)
                                           rows += StudentRow(r, true, "x:") + "\n";
                                       return rows;
                                   }() +
                                   "</x:sheetData></x:worksheet>"},
        {"row ends in a comment, in CDATA and in a processing instruction",
         kHead + header + Rows(2, 20, true) + "<!-- </row> -->" + Rows(21, 30, true) +
             "<?pi </row>?>" +
             StudentRow(31, true).replace(StudentRow(31, true).find("s31"), 3,
                                          "<![CDATA[a</row>b]]>") +
             Rows(32, 60, true) + kTail},
        {"rows out of order across chunks", kHead + header + Rows(2, 30, true, "\n") +
                                                Rows(20, 25, true, "\r\n") + Rows(40, 50, true) +
                                                kTail},
        {"unnumbered rows after row 9", kHead + header + Rows(9, 9, true, "\r") +
                                            Rows(2, 20, false, "\r") + Rows(5, 6, true) + kTail},
        {"a late tag that does not match",
         kHead + header + late + "<row r=\"46\"><c r=\"A46\"><v>1</v></row>" + kTail},
        {"a late cell of more than 1 MiB", kHead + header + late +
                                               "<row r=\"46\"><c r=\"B46\"><v>" + bigCell +
                                               "</v></c></row>" + Rows(47, 50, true) + kTail},
        {"late elements nested too deep",
         kHead + header + late + "<row r=\"46\">" + nested + kTail},
        {"a late shared string past the last",
         kHead + header + late + "<row r=\"46\"><c r=\"B46\" t=\"s\"><v>2</v></c></row>" + kTail},
        {"cut off after a row", kHead + header + late},
        {"cut off inside a row", kHead + header + late + "<row r=\"46\"><c r=\"B4"},
        {"text after the end", kHead + header + numbered + kTail + "<again/>"},
        {"an encoding other than UTF-8",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData>" +
             HeaderRow(1, "", true) + Rows(2, 40, true) + "<row r=\"41\">" +
             InlineCell("A41", "\xe9") + "</row>" + kTail},
        {"rows inside a row", kHead + "<row r=\"1\">" + HeaderRow(2) + Rows(3, 20, true) +
                                  "</row>" + Rows(21, 30, true) + kTail},
        {"rows in an element of their own",
         kHead + "<group>" + header + Rows(2, 30, true) + "</group>" + Rows(31, 40, true) + kTail},
        {"a row longer than a chunk", kHead + header + Rows(2, 10, true) + "<row r=\"11\">" +
                                          InlineCell("A11", std::string(5000, 'n')) +
                                          StudentRow(11, true).substr(10) + Rows(12, 20, true) +
                                          kTail},
    };
    // Those whose every chunk the workers read (the others are read on by
    // the sheet's reader from a chunk on, or from the header).
    const std::set<std::string> apart = {"numbered rows",
                                         "rows apart on lines of their own, CR LF and lone CR",
                                         "no row numbers and no cell references",
                                         "title rows, an empty row and gaps",
                                         "a namespace prefix",
                                         "rows out of order across chunks",
                                         "rows in an element of their own",
                                         "a row longer than a chunk"};
    for (const auto& [what, xml] : sheets) {
        const CWorkbookFile file(xml, kStrings);
        std::string figures;
        const Outcome expected = GradeWorkbook(file.Path(), 0, 0, &figures);
        EXPECT_GT(expected.sheet.size(), 300u) << what << ": " << expected.error;
        for (const unsigned jobs : {2u, 3u})
            for (const std::size_t chunk : {std::size_t{1}, std::size_t{700}, std::size_t{5000},
                                            CParallelPass::kChunkBytes}) {
                std::string parallelFigures;
                std::size_t chunks = 0;
                EXPECT_EQ(GradeWorkbook(file.Path(), jobs, chunk, &parallelFigures, &chunks),
                          expected)
                    << what << ", " << jobs << " jobs, chunks of " << chunk << "; "
                    << expected.error;
                if (chunk == 1 && apart.contains(what)) {
                    EXPECT_GT(chunks, 15u) << what;
                }
                if (expected.error.empty()) {
                    EXPECT_EQ(parallelFigures, figures) << what << ", " << jobs << " jobs";
                }
            }
    }
}

// Shared strings past the memory budget, read back from their temporary
// file by every worker at once, each row asking for one far from the last.
TEST(ParallelPass, ReadsSpilledSharedStringsOnEveryWorker) {
    constexpr int kStringsCount = 200000;
    std::string strings = kStrings;
    for (int i = 2; i < kStringsCount; ++i)
        strings += "<si><t>学生 " + std::to_string(i) + " 号，名字长一些以便超出预算</t></si>";
    std::string rows;
    for (int r = 2; r < 3000; ++r) {
        std::string row = StudentRow(r, true);
        const std::string id = "t=\"inlineStr\"><is><t>s" + std::to_string(r) + "</t></is>";
        row.replace(row.find(id), id.size(),
                    "t=\"s\"><v>" + std::to_string(2 + r * 7919 % (kStringsCount - 2)) + "</v>");
        rows += row;
    }
    const CWorkbookFile file(kHead + HeaderRow(1) + rows + kTail, strings);
    std::string figures;
    const Outcome expected = GradeWorkbook(file.Path(), 0, 0, &figures);
    EXPECT_TRUE(expected.error.empty()) << expected.error;
    EXPECT_NE(expected.sheet.find("学生 23759 号"), std::string::npos);
    for (const std::size_t chunk : {std::size_t{700}, CParallelPass::kChunkBytes}) {
        std::string parallelFigures;
        std::size_t chunks = 0;
        EXPECT_EQ(GradeWorkbook(file.Path(), 3, chunk, &parallelFigures, &chunks), expected);
        EXPECT_EQ(parallelFigures, figures);
        EXPECT_GT(chunks, chunk == 700 ? 100u : 1u);
    }
}
