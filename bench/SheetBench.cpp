// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ostrel-cli grade on the score sheets teachers really have, against the
// same class as UTF-8 CSV, all timed in one run with their repetitions
// interleaved, so that the bars are ratios: a workbook of 1,000,000 rows
// (its 学号 as text, so that a million shared strings go past their memory
// budget) within 3x the CSV, the GB18030 CSV within 1.3x, and the workbook's
// peak resident memory under 32 MiB. pandas' read_excel, when Debian's
// python3-pandas is installed, reads a smaller workbook of the same rows;
// grade must take a tenth of its time or less on it. The same 50,000 rows as
// .xls (xlwt) and .ods are graded beside that workbook (within 2x its time
// and 32 MiB), and held against xlrd's open_workbook and pandas' odf reader
// when Debian's python3-xlrd and python3-odf are there.
#include "ClassFile.h"
#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <iconv.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::uint64_t kRows = 1000000;
constexpr std::uint64_t kSmallRows = 50000;
constexpr std::uint64_t kPandasRows = 200000;
constexpr std::uint64_t kSeed = 2026;

std::string g_csv, g_gb, g_xlsx, g_smallXlsx, g_pandasXlsx, g_out, g_pandasScript;
std::string g_smallXls, g_smallOds, g_readerScript;
long g_xlsxPeakKiB = 0, g_xlsxAllCoresPeakKiB = 0, g_xlsPeakKiB = 0, g_odsPeakKiB = 0;
bool g_pandas = false;

std::string TempName(const std::string& what) {
    return BenchTempName("ostrel-sheet-bench", what);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WriteGb18030(const std::string& from, const std::string& to) {
    std::string text = Slurp(from);
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    std::string out(text.size() * 2, '\0');
    char* in = text.data();
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    std::ofstream(to, std::ios::binary) << out;
    return ok;
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text)
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
    return out;
}

// The CSV's rows as Excel would save them: texts in the shared strings (the
// 学号 as text, every one different), scores as numbers.
bool WriteWorkbook(const std::string& csvPath, const std::string& path) {
    std::ifstream in(csvPath, std::ios::binary);
    std::string line;
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                        "main\"><sheetData>";
    std::string strings;
    std::size_t count = 0;
    std::vector<std::pair<std::string, std::size_t>> names;
    const auto shared = [&](const std::string& text) {
        strings += "<si><t>" + Escaped(text) + "</t></si>";
        return count++;
    };
    std::size_t row = 0;
    while (std::getline(in, line)) {
        ++row;
        sheet += "<row r=\"" + std::to_string(row) + "\">";
        std::size_t column = 0;
        std::size_t at = 0;
        while (at <= line.size()) {
            std::size_t end = line.find(',', at);
            if (end == std::string::npos)
                end = line.size();
            const std::string field = line.substr(at, end - at);
            std::string ref(1, static_cast<char>('A' + column));
            ref += std::to_string(row);
            if (row == 1 || column < 2) {
                // Names repeat: the shared strings hold each once.
                std::size_t index = 0;
                auto it = std::find_if(names.begin(), names.end(),
                                       [&](const auto& n) { return n.first == field; });
                if (column == 1 && it != names.end()) {
                    index = it->second;
                } else {
                    index = shared(field);
                    if (column == 1)
                        names.emplace_back(field, index);
                }
                sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
            } else {
                sheet += "<c r=\"" + ref + "\"><v>" + field + "</v></c>";
            }
            ++column;
            at = end + 1;
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    strings = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"http://"
              "schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
              std::to_string(count) + "\" uniqueCount=\"" + std::to_string(count) + "\">" +
              strings + "</sst>";
    const std::string types =
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"rels\" ContentType=\"application/"
        "vnd.openxmlformats-package.relationships+xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+"
        "xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/><Override "
        "PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
    const std::string rootRels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    const std::string workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
        "spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships\"><sheets><sheet name=\"成绩\" sheetId=\"1\" r:id=\"rId1\"/>"
        "</sheets></workbook>";
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        return false;
    const std::pair<const char*, const std::string*> parts[] = {
        {"[Content_Types].xml", &types},    {"_rels/.rels", &rootRels},
        {"xl/workbook.xml", &workbook},     {"xl/_rels/workbook.xml.rels", &rels},
        {"xl/sharedStrings.xml", &strings}, {"xl/worksheets/sheet1.xml", &sheet}};
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(zip, data->data(), data->size(), 0);
        if (source == nullptr || zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    return zip_close(zip) == 0;
}

// One run of a command; false when it failed. Its peak resident memory is
// kept in `peakKiB`.
bool Run(std::vector<std::string> args, long* peakKiB = nullptr) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (peakKiB != nullptr)
        *peakKiB = std::max(*peakKiB, usage.ru_maxrss);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Grade(benchmark::State& state, const std::string& input, long* peakKiB,
           bool allCores = false) {
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(g_out.c_str());
        state.ResumeTiming();
        // One thread for every sheet, so that the formats are compared and
        // not the cores; CSV and the workbook on every core too.
        std::vector<std::string> args = {OSTREL_CLI_PATH,
                                         "grade",
                                         "--jobs",
                                         "1",
                                         "--judgements",
                                         OSTREL_EXAMPLES "/judgements.json",
                                         "--output",
                                         g_out,
                                         input};
        if (allCores) // grade's default
            args.erase(args.begin() + 2, args.begin() + 4);
        if (!Run(args, peakKiB)) {
            state.SkipWithError("ostrel-cli grade failed");
            break;
        }
    }
}

void BM_GradeCsv(benchmark::State& state) {
    Grade(state, g_csv, nullptr);
}
void BM_GradeGb18030(benchmark::State& state) {
    Grade(state, g_gb, nullptr);
}
void BM_GradeCsvAllCores(benchmark::State& state) {
    Grade(state, g_csv, nullptr, true);
}
void BM_GradeGb18030AllCores(benchmark::State& state) {
    Grade(state, g_gb, nullptr, true);
}
void BM_GradeXlsx(benchmark::State& state) {
    Grade(state, g_xlsx, &g_xlsxPeakKiB);
}
void BM_GradeXlsxAllCores(benchmark::State& state) {
    Grade(state, g_xlsx, &g_xlsxAllCoresPeakKiB, true);
}
void BM_GradeSmallXlsx(benchmark::State& state) {
    Grade(state, g_smallXlsx, nullptr);
}
void BM_GradePandasXlsxAllCores(benchmark::State& state) {
    Grade(state, g_pandasXlsx, nullptr, true);
}
void BM_GradeSmallXls(benchmark::State& state) {
    Grade(state, g_smallXls, &g_xlsPeakKiB);
}
void BM_GradeSmallOds(benchmark::State& state) {
    Grade(state, g_smallOds, &g_odsPeakKiB);
}

// A Python reader of the small sheet alone (xlrd for .xls, pandas' odf
// engine for .ods), timed inside Python as pandas' read_excel is.
void PythonReader(benchmark::State& state, const char* kind, const std::string& sheet) {
    for (auto _ : state) {
        const std::string timeFile = TempName("reader-time");
        if (!Run({"/usr/bin/python3", g_readerScript, kind, sheet, timeFile})) {
            state.SkipWithError("the Python reader failed");
            break;
        }
        state.SetIterationTime(std::atof(Slurp(timeFile).c_str()));
        ::unlink(timeFile.c_str());
    }
}
void BM_XlrdOpen(benchmark::State& state) {
    PythonReader(state, "xls", g_smallXls);
}
void BM_PandasOdf(benchmark::State& state) {
    PythonReader(state, "ods", g_smallOds);
}

// pandas.read_excel alone, timed inside Python, so that its start and its
// imports are not counted against it.
void BM_PandasReadExcel(benchmark::State& state) {
    for (auto _ : state) {
        const std::string timeFile = TempName("pandas-time");
        if (!Run({"/usr/bin/python3", g_pandasScript, g_pandasXlsx, timeFile})) {
            state.SkipWithError("pandas.read_excel failed");
            break;
        }
        state.SetIterationTime(std::atof(Slurp(timeFile).c_str()));
        ::unlink(timeFile.c_str());
    }
}

// The workbook's sheet inflated by libzip (zlib) and, with `tokenise`,
// tokenised by expat with no handler, in this process.
void SheetFloor(benchmark::State& state, bool tokenise) {
    std::vector<char> block(64 * 1024);
    for (auto _ : state) {
        int error = 0;
        zip_t* zip = zip_open(g_xlsx.c_str(), ZIP_RDONLY, &error);
        zip_file_t* file = zip == nullptr ? nullptr : zip_fopen(zip, "xl/worksheets/sheet1.xml", 0);
        if (file == nullptr) {
            state.SkipWithError("the workbook does not open");
            break;
        }
        XML_Parser parser = XML_ParserCreate(nullptr);
        bool ok = true;
        while (ok) {
            const zip_int64_t got = zip_fread(file, block.data(), block.size());
            ok = got >= 0 && (!tokenise || XML_Parse(parser, block.data(), static_cast<int>(got),
                                                     got == 0) == XML_STATUS_OK);
            benchmark::DoNotOptimize(block.data());
            if (got == 0)
                break;
        }
        XML_ParserFree(parser);
        zip_fclose(file);
        zip_discard(zip);
        if (!ok) {
            state.SkipWithError("the sheet does not parse");
            break;
        }
    }
}

// The floor of any expat reading of the workbook on one thread.
void BM_XlsxFloor(benchmark::State& state) {
    SheetFloor(state, true);
}
BENCHMARK(BM_XlsxFloor)->Apply(TimedRun);

// The floor of reading the workbook on any number of cores: inflating its
// sheet, on the one thread that inflating takes.
void BM_XlsxInflate(benchmark::State& state) {
    SheetFloor(state, false);
}
BENCHMARK(BM_XlsxInflate)->Apply(TimedRun);

BENCHMARK(BM_GradeCsv)->Apply(TimedRun);
BENCHMARK(BM_GradeCsvAllCores)->Apply(TimedRun);
BENCHMARK(BM_GradeGb18030AllCores)->Apply(TimedRun);
BENCHMARK(BM_GradeGb18030)->Apply(TimedRun);
BENCHMARK(BM_GradeXlsx)->Apply(TimedRun);
BENCHMARK(BM_GradeXlsxAllCores)->Apply(TimedRun);

} // namespace

int main(int argc, char** argv) {
    if (!InitializeStableRun(argc, argv, 7))
        return 2;
    g_csv = TempName("class.csv");
    g_gb = TempName("class-gb18030.csv");
    g_xlsx = TempName("class.xlsx");
    g_smallXlsx = TempName("small.xlsx");
    g_pandasXlsx = TempName("pandas.xlsx");
    g_out = TempName("graded.csv");
    g_pandasScript = TempName("read_excel.py");
    g_smallXls = TempName("small.xls");
    g_smallOds = TempName("small.ods");
    g_readerScript = TempName("readers.py");
    const std::string makerScript = TempName("make-sheets.py");
    const std::string smallCsv = TempName("small.csv");
    const std::string pandasCsv = TempName("pandas.csv");
    // The files are made in a child process: making the workbook takes
    // hundreds of MiB, which this process would keep, and a program it
    // starts would count them in its peak resident memory until it execs.
    const pid_t maker = fork();
    if (maker == 0)
        _exit(WriteClassFile(g_csv, kRows, kSeed) && WriteGb18030(g_csv, g_gb) &&
                      WriteWorkbook(g_csv, g_xlsx) && WriteClassFile(smallCsv, kSmallRows, kSeed) &&
                      WriteWorkbook(smallCsv, g_smallXlsx) &&
                      WriteClassFile(pandasCsv, kPandasRows, kSeed) &&
                      WriteWorkbook(pandasCsv, g_pandasXlsx)
                  ? 0
                  : 1);
    int made = 0;
    if (maker < 0 || waitpid(maker, &made, 0) != maker || !WIFEXITED(made) ||
        WEXITSTATUS(made) != 0) {
        std::perror("the class files");
        return 1;
    }
    // The small class as .xls (xlwt) and .ods (content.xml as LibreOffice
    // writes it), its numbers as numbers.
    std::ofstream(makerScript)
        << "import csv, sys, zipfile\nfrom xml.sax.saxutils import escape\n"
           "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig')))\n"
           "def value(t):\n"
           "    try:\n        return float(t) if any(c.isdigit() for c in t) and t[0] != '0' "
           "else t\n    except ValueError:\n        return t\n"
           "try:\n    import xlwt\n    wb = xlwt.Workbook(encoding='utf-8')\n"
           "    ws = wb.add_sheet('成绩')\n    for r, row in enumerate(rows):\n"
           "        for c, t in enumerate(row):\n            ws.write(r, c, value(t))\n"
           "    wb.save(sys.argv[2])\nexcept ImportError:\n    pass\n"
           "def cell(t):\n    v = value(t)\n    if isinstance(v, float):\n"
           "        return '<table:table-cell office:value-type=\"float\" office:value=\"%r\">"
           "<text:p>%s</text:p></table:table-cell>' % (v, t)\n"
           "    return '<table:table-cell office:value-type=\"string\"><text:p>%s</text:p>"
           "</table:table-cell>' % escape(t)\n"
           "ns = 'xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"'\n"
           "body = ''.join('<table:table-row>%s</table:table-row>' % ''.join(cell(t) for t in row)"
           " for row in rows)\n"
           "with zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_DEFLATED) as z:\n"
           "    z.writestr(zipfile.ZipInfo('mimetype'), "
           "'application/vnd.oasis.opendocument.spreadsheet')\n"
           "    z.writestr('META-INF/manifest.xml', '<?xml version=\"1.0\"?><manifest:manifest "
           "%s><manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
           "vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry manifest:full-path="
           "\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>' % ns)\n"
           "    z.writestr('content.xml', '<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<office:document-content %s><office:body><office:spreadsheet><table:table "
           "table:name=\"成绩\">%s</table:table></office:spreadsheet></office:body>"
           "</office:document-content>' % (ns, body))\n";
    const bool sheetsMade =
        Run({"/usr/bin/python3", makerScript, smallCsv, g_smallXls, g_smallOds});
    ::unlink(smallCsv.c_str());
    ::unlink(pandasCsv.c_str());
    ::unlink(makerScript.c_str());
    std::ofstream(g_readerScript)
        << "import sys, time\nkind, sheet, out = sys.argv[1:4]\n"
           "if kind == 'xls':\n    import xlrd\nelse:\n    import pandas, odf\n"
           "start = time.perf_counter()\n"
           "if kind == 'xls':\n    xlrd.open_workbook(sheet)\n"
           "else:\n    pandas.read_excel(sheet, engine='odf')\n"
           "open(out, 'w').write(str(time.perf_counter() - start))\n";
    const bool haveXls = sheetsMade && ::access(g_smallXls.c_str(), R_OK) == 0;
    using BenchFunction = void (*)(benchmark::State&);
    const std::tuple<const char*, BenchFunction, bool> grades[] = {
        {"BM_GradeSmallXls", BM_GradeSmallXls, haveXls},
        {"BM_GradeSmallOds", BM_GradeSmallOds, sheetsMade}};
    for (const auto& [name, function, wanted] : grades)
        if (wanted)
            benchmark::RegisterBenchmark(name, function)->Apply(TimedRun);
    if (haveXls && Run({"/usr/bin/python3", "-c", "import xlrd"}))
        benchmark::RegisterBenchmark("BM_XlrdOpen", BM_XlrdOpen)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->Apply(WithSpread);
    // pandas' odf reader takes over half a minute on the 50,000 rows: once.
    if (sheetsMade && Run({"/usr/bin/python3", "-c", "import pandas, odf"}))
        benchmark::RegisterBenchmark("BM_PandasOdf", BM_PandasOdf)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(1)
            ->Apply(WithSpread);
    std::ofstream(g_pandasScript) << "import sys, time\nimport pandas\n"
                                     "start = time.perf_counter()\n"
                                     "frame = pandas.read_excel(sys.argv[1])\n"
                                     "open(sys.argv[2], 'w').write(str(time.perf_counter() - "
                                     "start))\nassert len(frame) == "
                                  << kPandasRows << "\n";
    g_pandas = Run({"/usr/bin/python3", "-c", "import pandas, openpyxl"});
    if (sheetsMade)
        benchmark::RegisterBenchmark("BM_GradeSmallXlsx", BM_GradeSmallXlsx)->Apply(TimedRun);
    if (g_pandas) {
        benchmark::RegisterBenchmark("BM_GradePandasXlsxAllCores", BM_GradePandasXlsxAllCores)
            ->Apply(TimedRun);
        // Fewer repetitions: pandas takes over 20 seconds on the 200,000
        // rows where grade takes a fifth of one.
        benchmark::RegisterBenchmark("BM_PandasReadExcel", BM_PandasReadExcel)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(2)
            ->Apply(WithSpread);
    }
    std::printf(
        "class: %llu rows (pandas: %llu), seed %llu\n", static_cast<unsigned long long>(kRows),
        static_cast<unsigned long long>(kPandasRows), static_cast<unsigned long long>(kSeed));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (std::getenv("OSTREL_SHEET_BENCH_KEEP") == nullptr)
        for (const std::string* file : {&g_csv, &g_gb, &g_xlsx, &g_smallXlsx, &g_pandasXlsx, &g_out,
                                        &g_pandasScript, &g_smallXls, &g_smallOds, &g_readerScript})
            ::unlink(file->c_str());

    const auto csv = reporter.Figure("BM_GradeCsv");
    const auto gb = reporter.Figure("BM_GradeGb18030");
    const auto xlsx = reporter.Figure("BM_GradeXlsx");
    if (!csv || !gb || !xlsx || csv->median <= 0)
        return 1;
    const RatioFigure xlsxRatio = Ratio(*xlsx, *csv);
    const RatioFigure gbRatio = Ratio(*gb, *csv);
    std::printf("grade csv: %s ms, gb18030: %s ms, xlsx: %s ms\n",
                SpreadText(*csv, 1, "%.0f").c_str(), SpreadText(*gb, 1, "%.0f").c_str(),
                SpreadText(*xlsx, 1, "%.0f").c_str());
    std::printf("xlsx / csv = %.3f (bar: 3) spread %.3f-%.3f\n", xlsxRatio.median, xlsxRatio.low,
                xlsxRatio.high);
    if (const auto floor = reporter.Figure("BM_XlsxFloor"); floor && floor->median > 0) {
        const RatioFigure f = Ratio(*xlsx, *floor);
        std::printf("xlsx / expat floor = %.3f spread %.3f-%.3f (expat floor: %s ms)\n", f.median,
                    f.low, f.high, SpreadText(*floor, 1, "%.0f").c_str());
    }
    const auto xlsxAll = reporter.Figure("BM_GradeXlsxAllCores");
    if (const auto inflate = reporter.Figure("BM_XlsxInflate");
        xlsxAll && inflate && inflate->median > 0 && xlsxAll->median > 0) {
        const RatioFigure f = Ratio(*xlsxAll, *inflate);
        const RatioFigure up = Ratio(*xlsx, *xlsxAll);
        std::printf(
            "xlsx on every core / inflate floor = %.3f spread %.3f-%.3f (every core: %s ms, "
            "inflate: %s ms)\n",
            f.median, f.low, f.high, SpreadText(*xlsxAll, 1, "%.0f").c_str(),
            SpreadText(*inflate, 1, "%.0f").c_str());
        std::printf("xlsx speed-up on every core = %.2f spread %.2f-%.2f\n", up.median, up.low,
                    up.high);
    }
    std::printf("gb18030 / csv = %.3f (bar: 1.3) spread %.3f-%.3f\n", gbRatio.median, gbRatio.low,
                gbRatio.high);
    const auto csvAll = reporter.Figure("BM_GradeCsvAllCores");
    const auto gbAll = reporter.Figure("BM_GradeGb18030AllCores");
    if (csvAll && gbAll && csvAll->median > 0) {
        const RatioFigure all = Ratio(*gbAll, *csvAll);
        std::printf("gb18030 / csv on every core = %.3f (bar: 1.2) spread %.3f-%.3f (%s ms, %s "
                    "ms)\n",
                    all.median, all.low, all.high, SpreadText(*gbAll, 1, "%.0f").c_str(),
                    SpreadText(*csvAll, 1, "%.0f").c_str());
    }
    std::printf("xlsx peak resident memory: %.1f MiB (bar: 32)\n",
                static_cast<double>(g_xlsxPeakKiB) / 1024);
    std::printf("xlsx on every core peak resident memory: %.1f MiB (bar: 64)\n",
                static_cast<double>(g_xlsxAllCoresPeakKiB) / 1024);
    const auto small = reporter.Figure("BM_GradeSmallXlsx");
    for (const auto& [format, bench, reader, readerName, peak] :
         {std::tuple{"xls", "BM_GradeSmallXls", "BM_XlrdOpen", "xlrd open_workbook", g_xlsPeakKiB},
          std::tuple{"ods", "BM_GradeSmallOds", "BM_PandasOdf", "pandas odf", g_odsPeakKiB}}) {
        const auto figure = reporter.Figure(bench);
        if (!small || !figure || small->median <= 0 || figure->median <= 0)
            continue;
        const RatioFigure r = Ratio(*figure, *small);
        std::printf("%s / xlsx = %.3f (bar: 2) spread %.3f-%.3f (%s: %s ms, xlsx: %s ms)\n", format,
                    r.median, r.low, r.high, format, SpreadText(*figure, 1, "%.0f").c_str(),
                    SpreadText(*small, 1, "%.0f").c_str());
        std::printf("%s peak resident memory: %.1f MiB (bar: 32)\n", format,
                    static_cast<double>(peak) / 1024);
        if (const auto python = reporter.Figure(reader); python && python->median > 0) {
            const RatioFigure p = Ratio(*python, *figure);
            std::printf("%s / grade %s = %.1f (bar: at least 10) spread %.1f-%.1f\n", readerName,
                        format, p.median, p.low, p.high);
        }
    }
    const auto pandas = reporter.Figure("BM_PandasReadExcel");
    const auto pandasGrade = reporter.Figure("BM_GradePandasXlsxAllCores");
    if (pandasGrade && pandas && pandasGrade->median > 0) {
        const RatioFigure pandasRatio = Ratio(*pandas, *pandasGrade);
        std::printf("pandas read_excel / grade xlsx = %.1f (bar: at least 20) spread %.1f-%.1f "
                    "(%llu rows, grade on every core: %s ms)\n",
                    pandasRatio.median, pandasRatio.low, pandasRatio.high,
                    static_cast<unsigned long long>(kPandasRows),
                    SpreadText(*pandasGrade, 1, "%.0f").c_str());
    } else {
        std::printf("pandas: not installed (python3-pandas), not compared\n");
    }
    return reporter.m_failed ? 1 : 0;
}
