// ostrel-cli report: one self-contained HTML page that a teacher can print or
// send: what the evaluation was made from, the hierarchy and its weights, the
// four judgement matrices with their consistency (and what to change when one
// fails), and with a class's score sheet its grades and their statistics.
#include "cli/CliCore.h"
#include "cli/Csv.h"
#include "cli/Echo.h"
#include "cli/Grading.h"
#include "cli/Judgements.h"
#include "cli/Output.h"
#include "cli/ReportHtml.h"
#include "cli/Version.h"

#include "engine/Advice.h"
#include "engine/NumberText.h"
#include "engine/ResultText.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct ReportArgs {
    std::string judgements;
    std::string scores; // empty: no class
    std::string output;
    std::string date; // empty: no date on the page
};

// The grade bands, lowest first, by the words FormatGrade starts its text
// with; a row is counted in the band its grade text names, so the counts can
// never disagree with the grades grade writes.
constexpr std::array<const char*, 4> kBandWords = {"不及格", "及格", "良好", "优秀"};
constexpr std::array<double, 3> kBandLimits = {2, 4, 6};

// A bad row's lines on the page. The error stream gets every one; a page of
// many thousand lines helps no reader, so past this many the page gives the
// count and points to grade.
constexpr std::size_t kMaxProblemLines = 1000;

// SHA-256 of what was read, by Debian's nettle.
class CSha256 {
public:
    CSha256() { sha256_init(&m_context); }
    void Add(std::string_view data) {
        sha256_update(&m_context, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()));
    }
    std::string Hex() {
        std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
        sha256_digest(&m_context, digest.size(), digest.data());
        static constexpr char kHex[] = "0123456789abcdef";
        std::string text;
        for (const std::uint8_t byte : digest) {
            text += kHex[byte >> 4];
            text += kHex[byte & 0xf];
        }
        return text;
    }

private:
    sha256_ctx m_context{};
};

// A sum of many doubles whose rounding errors are carried along (Neumaier),
// so that the mean of a million totals is the mean to the last few bits.
class CSum {
public:
    void Add(double value) {
        const double sum = m_sum + value;
        if (std::fabs(m_sum) >= std::fabs(value))
            m_carry += (m_sum - sum) + value;
        else
            m_carry += (value - sum) + m_sum;
        m_sum = sum;
    }
    double Value() const { return m_sum + m_carry; }

private:
    double m_sum = 0;
    double m_carry = 0;
};

// What the page says about a class: one pass over its rows. Every total is
// kept (8 bytes a row) for the exact median and the histogram, whose range
// is known only at the end; everything else is a running figure.
struct ClassStats {
    std::string source;
    std::string sha256;
    std::size_t rows = 0;
    std::size_t graded = 0;
    std::size_t bad = 0;
    std::array<std::size_t, 4> bands{};
    std::vector<double> totals;
    CSum totalSum;
    std::array<CSum, kMeasureCount> measureSums{};
    std::vector<std::string> problemLines;
    std::size_t problemLinesLeftOut = 0;
};

ClassStats ReadClass(const std::string& path, const CAhpModel& model, CliIo& io) {
    ClassStats stats;
    stats.source = InputName(path);
    CInputFd input(path, io.inFd);
    CCsvReader reader(input.Fd(), stats.source);
    CSha256 sha;
    reader.OnBlockRead([&sha](std::string_view block) { sha.Add(block); });
    CsvRow row;
    if (!reader.Next(row))
        throw CCliError(stats.source + ": no header row");
    CClassGrader grader(model, row, stats.source);

    // Bad rows reach the error stream as they come, as grade reports them.
    CBufferedOutput errors(io.errFd, &io.err);
    RowGrade grade;
    std::string lines;
    while (reader.Next(row)) {
        ++stats.rows;
        grader.Grade(row, grade);
        if (!grade.graded) {
            ++stats.bad;
            lines.clear();
            AppendProblemLines(lines, stats.source, row, grade);
            errors.Buffer() += lines;
            errors.Commit();
            for (std::size_t at = 0; at < lines.size();) {
                const std::size_t end = lines.find('\n', at);
                if (stats.problemLines.size() < kMaxProblemLines)
                    stats.problemLines.emplace_back(lines, at, end - at);
                else
                    ++stats.problemLinesLeftOut;
                at = end + 1;
            }
            continue;
        }
        ++stats.graded;
        for (std::size_t b = kBandWords.size(); b-- > 0;)
            if (grade.grade.starts_with(kBandWords[b])) {
                ++stats.bands[b];
                break;
            }
        stats.totals.push_back(grade.total);
        stats.totalSum.Add(grade.total);
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            stats.measureSums[m].Add(grade.scores[m]);
    }
    errors.Flush();
    // The reader has seen the end of the input: the checksum is the whole
    // file's.
    stats.sha256 = sha.Hex();
    return stats;
}

// Pieces appended one by one: "text" + std::string chains trip GCC 12's
// -Wrestrict at -O3 with a false positive.
template <class... Pieces> void Append(std::string& out, const Pieces&... pieces) {
    (out.append(std::string_view(pieces)), ...);
}

constexpr std::string_view kStyle = R"(
:root { color-scheme: light; }
body { margin: 0 auto; padding: 1em; max-width: 60em; color: #111; background: #fff;
  font-family: "AR PL UMing CN", "AR PL UMing", "Noto Serif CJK SC", "Source Han Serif SC",
    "Songti SC", SimSun, "宋体", serif;
  line-height: 1.5; }
h1, h2, h3, caption, th, svg, .figures, .sources {
  font-family: "Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
    "Droid Sans Fallback", "PingFang SC", "Microsoft YaHei", sans-serif; }
h1 { font-size: 1.6em; margin: 0.2em 0; }
h2 { font-size: 1.25em; border-bottom: 1px solid #888; margin-top: 1.6em; }
h3 { font-size: 1.05em; margin: 1.2em 0 0.4em; }
.subtitle { margin: 0; color: #444; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: right; }
th { background: #eee; font-weight: normal; }
th.row, td.text { text-align: left; }
caption { text-align: left; font-weight: bold; padding: 0.3em 0; }
td.diag { color: #666; }
td.recip { color: #666; font-style: italic; background: #f6f6f6; }
td.weight { font-weight: bold; }
.scroll { overflow-x: auto; max-width: 100%; }
.ok { color: #060; }
.bad { color: #a00; }
.note { color: #444; font-size: 0.9em; }
code { font-family: "DejaVu Sans Mono", "Noto Sans Mono CJK SC", monospace; font-size: 0.85em;
  overflow-wrap: anywhere; }
.sources td { text-align: left; }
.figures td { text-align: right; }
ul.problems { padding-left: 1.2em; font-size: 0.9em; }
ul.problems li { overflow-wrap: anywhere; }
svg { display: block; width: 100%; height: auto; max-width: 48em; }
svg text { font-size: 13px; fill: #111; }
svg text.small { font-size: 11px; fill: #333; }
svg .box { fill: #f4f7fb; stroke: #456; stroke-width: 1; }
svg .goal { fill: #e3ebf5; stroke: #234; stroke-width: 1.5; }
svg .link { stroke: #789; stroke-width: 1; }
svg .bar { fill: #4a78a8; }
svg .band0 { fill: #b54a3c; } svg .band1 { fill: #d09a38; }
svg .band2 { fill: #5d9a55; } svg .band3 { fill: #2f6f9f; }
svg .axis { stroke: #333; stroke-width: 1; }
svg line.limit { stroke: #a00; stroke-width: 1.5; stroke-dasharray: 4 3; }
svg text.limit { fill: #a00; }
section, figure { margin: 0; }
figure { overflow-x: auto; }
.figures th, .figures td { white-space: nowrap; }
.node { break-inside: avoid; page-break-inside: avoid; }
@media (max-width: 40em) {
  body { padding: 0.5em; font-size: 15px; }
  th, td { padding: 0.15em 0.3em; }
  /* Drawings keep a size their labels can be read at and scroll sideways. */
  svg { min-width: 600px; }
}
@media print {
  @page { size: A4; margin: 15mm 12mm; }
  body { max-width: none; padding: 0; font-size: 10.5pt; }
  svg { min-width: 0; }
  figure { overflow: visible; }
  h2, h3 { break-after: avoid; page-break-after: avoid; }
  tr, svg, figure, .node, li { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
  /* The four matrices start a sheet of their own rather than leave their
     heading at the foot of the hierarchy's. */
  section.matrices { break-before: page; page-break-before: always; }
  .scroll { overflow: visible; }
}
)";

// The page head: the title is the judgements' name when it has one.
void AppendHead(std::string& out, const std::string& title) {
    out += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendHtml(out, title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n";
}

struct Source {
    std::string what; // 判断文件, 成绩表
    std::string name;
    std::string sha256;
};

void AppendSources(std::string& out, const std::vector<Source>& sources, const ReportArgs& args) {
    out += "<section class=\"sources\">\n<h2>来源</h2>\n<div class=\"scroll\"><table>\n";
    Append(out, "<tr><th class=\"row\">程序</th><td>", kProgram, " ", kOstrelVersion,
           "</td></tr>\n");
    for (const Source& source : sources) {
        Append(out, "<tr><th class=\"row\">", source.what, "</th><td>");
        AppendHtml(out, source.name);
        Append(out, "<br>SHA-256 <code>", source.sha256, "</code></td></tr>\n");
    }
    if (!args.date.empty()) {
        out += "<tr><th class=\"row\">日期</th><td>";
        AppendHtml(out, args.date);
        out += "</td></tr>\n";
    }
    out += "</table></div>\n</section>\n";
}

// The hierarchy as the result page lays it out: the goal, the three
// criteria, the twelve measures, each box with its weights.
void AppendHierarchy(std::string& out, const CAhpModel& model, bool withGlobal,
                     const std::array<double, kMeasureCount>& global) {
    constexpr double kWidth = 720;
    constexpr double kTop = 30;
    constexpr double kRow = 40;
    constexpr double kGroupGap = 14;
    constexpr double kBox = 32;
    constexpr double kGoalX = 6, kGoalW = 100;
    constexpr double kCritX = 150, kCritW = 180;
    constexpr double kMeasX = 372, kMeasW = 342;
    const double height = kTop + kMeasureCount * kRow + 2 * kGroupGap + 4;

    std::array<double, kMeasureCount> measureY{};
    std::array<double, kCriterionCount> critY{};
    for (int c = 0; c < kCriterionCount; ++c) {
        const NodeInfo& info = kNodes[static_cast<std::size_t>(c) + 1];
        for (int k = 0; k < info.order; ++k) {
            const int m = info.firstMeasure + k;
            measureY[static_cast<std::size_t>(m)] = kTop + m * kRow + c * kGroupGap;
        }
        const double first = measureY[static_cast<std::size_t>(info.firstMeasure)];
        const double last = measureY[static_cast<std::size_t>(info.firstMeasure + info.order - 1)];
        critY[static_cast<std::size_t>(c)] = (first + last) / 2 - 6;
    }
    const double critBox = kBox + 12;
    const double goalBox = 60;
    const double goalY = (critY[0] + critY[2] + critBox) / 2 - goalBox / 2;

    Append(out, "<figure><svg viewBox=\"0 0 ", SvgLength(kWidth), " ", SvgLength(height),
           "\" role=\"img\" aria-label=\"层次结构\">");
    AppendSvgText(out, kGoalX + kGoalW / 2, 16, kGoalLayerLabel, "small", "middle");
    AppendSvgText(out, kCritX + kCritW / 2, 16, kCriteriaLayerLabel, "small", "middle");
    AppendSvgText(out, kMeasX + kMeasW / 2, 16, kMeasuresLayerLabel, "small", "middle");

    for (int c = 0; c < kCriterionCount; ++c) {
        const double y = critY[static_cast<std::size_t>(c)];
        AppendSvgLine(out, kGoalX + kGoalW, goalY + goalBox / 2, kCritX, y + critBox / 2, "link");
        const NodeInfo& info = kNodes[static_cast<std::size_t>(c) + 1];
        for (int k = 0; k < info.order; ++k)
            AppendSvgLine(out, kCritX + kCritW, y + critBox / 2, kMeasX,
                          measureY[static_cast<std::size_t>(info.firstMeasure + k)] + kBox / 2,
                          "link");
    }

    const std::string goal = NodeLabel(Node::Criteria);
    AppendSvgRect(out, kGoalX, goalY, kGoalW, goalBox, "goal", goal);
    AppendSvgText(out, kGoalX + kGoalW / 2, goalY + goalBox / 2 + 5, Html(goal), "", "middle");

    for (int c = 0; c < kCriterionCount; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        const double y = critY[ci];
        const double w = model.m_criteriaWeights[ci];
        std::string title = kCriterionLabels[ci];
        Append(title, " 权重 ", FormatNumber(w));
        AppendSvgRect(out, kCritX, y, kCritW, critBox, "box", title);
        AppendSvgText(out, kCritX + 10, y + 18, kCriterionLabels[ci], "");
        AppendSvgText(out, kCritX + 10, y + 35, "权重 " + FormatFixed(w, 4), "small");
    }
    const double* measures[3] = {model.m_educationWeights, model.m_practiceWeights,
                                 model.m_appraisalWeights};
    for (int c = 0; c < kCriterionCount; ++c) {
        const NodeInfo& info = kNodes[static_cast<std::size_t>(c) + 1];
        for (int k = 0; k < info.order; ++k) {
            const auto m = static_cast<std::size_t>(info.firstMeasure + k);
            const double local = measures[c][k];
            const double y = measureY[m];
            std::string title = kMeasureLabels[m];
            Append(title, " 局部权重 ", FormatNumber(local));
            std::string text = "局部 " + FormatFixed(local, 4);
            if (withGlobal) {
                Append(title, " 全局权重 ", FormatNumber(global[m]));
                Append(text, "  全局 ", FormatFixed(global[m], 4));
            }
            AppendSvgRect(out, kMeasX, y, kMeasW, kBox, "box", title);
            AppendSvgText(out, kMeasX + 10, y + 21, kMeasureLabels[m], "");
            AppendSvgText(out, kMeasX + kMeasW - 10, y + 21, text, "small", "end");
        }
    }
    out += "</svg></figure>\n";
}

void AppendAdvice(std::string& out, Node node, const CAhpModel& model) {
    const NodeInfo& info = NodeInfoOf(node);
    CAhpModel copy = model;
    const NodeArrays arrays = NodeArraysOf(copy, node);
    Advice advice;
    AdviseMatrix(info.order, arrays.matrix, AdviceOptions{}, &advice);
    const auto labels = NodeElementLabels(node);

    out += "<h4>修改建议</h4>\n";
    if (advice.changes.empty()) {
        out += "<p class=\"note\">改动任何一个判断都不能使它通过一致性检验。</p>\n";
    } else {
        out +=
            "<p class=\"note\">改动一个判断（取 1/9 … 9 "
            "之间的值，它的对称格取倒数）后的一致性比率，"
            "最好的三个：</p>\n<div class=\"scroll\"><table><thead><tr><th class=\"row\">判断</th>"
            "<th>当前值</th><th>建议值</th><th>改后 CR</th></tr></thead><tbody>\n";
        const std::size_t shown = std::min<std::size_t>(3, advice.changes.size());
        for (std::size_t i = 0; i < shown; ++i) {
            const CellChange& change = advice.changes[i];
            out += "<tr><td class=\"text\">";
            AppendHtml(out, CellName(labels, change.row, change.col));
            Append(out, "</td><td>", JudgementText(change.from), "</td><td>",
                   JudgementText(change.to), "</td>", ExactNumber(change.crAfter, 4, "td"),
                   "</tr>\n");
        }
        out += "</tbody></table></div>\n";
    }
    if (advice.reaches && !advice.path.empty()) {
        out += "<p class=\"note\">逐个改动，直到通过检验（每个判断至多改一次）：</p>\n<ol>\n";
        for (const CellChange& step : advice.path) {
            out += "<li>";
            AppendHtml(out, CellName(labels, step.row, step.col));
            Append(out, "：", JudgementText(step.from), " → ", JudgementText(step.to), "，CR ",
                   ExactNumber(step.crAfter, 4), "</li>\n");
        }
        out += "</ol>\n";
    } else {
        out +=
            "<p class=\"note\">逐个改动判断（每个至多一次），找不到能通过一致性检验的路径。</p>\n";
    }
}

void AppendMatrices(std::string& out, const Evaluation& evaluation) {
    out +=
        "<section class=\"matrices\">\n<h2>判断矩阵与一致性检验</h2>\n"
        "<p "
        "class=\"note\">上三角为判断值；灰色斜体格为互反值（对称格的倒数），由上三角算出。</p>\n";
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const Node node = kNodes[i].node;
        const NodeResult& result = evaluation.nodes[i];
        const int n = kNodes[i].order;
        const auto labels = NodeElementLabels(node);
        CAhpModel model = evaluation.model;
        const NodeArrays arrays = NodeArraysOf(model, node);

        out += "<div class=\"node\">\n<div class=\"scroll\"><table class=\"matrix\"><caption>";
        AppendHtml(out, NodeLabel(node));
        out += "</caption>\n<thead><tr><th></th>";
        for (const char* label : labels)
            Append(out, "<th>", label, "</th>");
        Append(out, "<th>", kWeightLabel, "</th></tr></thead>\n<tbody>\n");
        for (int r = 0; r < n; ++r) {
            Append(out, "<tr><th class=\"row\">", labels[static_cast<std::size_t>(r)], "</th>");
            for (int c = 0; c < n; ++c) {
                const double value = arrays.matrix[r * n + c];
                if (r == c)
                    Append(out, "<td class=\"diag\">", FormatNumber(value), "</td>");
                else if (r < c)
                    Append(out, "<td>", FormatNumber(value), "</td>");
                else
                    Append(out, "<td class=\"recip\" title=\"", FormatNumber(value), "\">",
                           JudgementText(value), "</td>");
            }
            Append(out, "<td class=\"weight\" title=\"", FormatNumber(result.weights[r]), "\">",
                   FormatFixed(result.weights[r], 4), "</td></tr>\n");
        }
        out += "</tbody></table></div>\n";

        const bool ok = result.result == AHP_OK;
        Append(out, "<div class=\"scroll\"><table class=\"figures\"><tr><th>λmax</th>",
               ExactNumber(result.detail.lambdaMax, 4, "td"), "<th>CI</th>",
               ExactNumber(result.detail.ci, 4, "td"), "<th>CR</th>",
               ExactNumber(result.detail.cr, 4, "td"), "</tr></table></div>\n<p>一致性检验结果：",
               "<span class=\"", ok ? "ok" : "bad", "\">", ResultStatusText(result.result),
               "</span></p>\n");
        if (result.result == AHP_INCONSISTENT)
            AppendAdvice(out, node, evaluation.model);
        out += "</div>\n";
    }
    out += "</section>\n";
}

// Horizontal bars, one per item, the longest the largest value.
struct Bar {
    std::string label; // plain text
    double value = 0;
    std::string text;  // plain text shown after the bar
    std::string title; // hover text
    std::string cssClass = "bar";
};

void AppendBarChart(std::string& out, const std::vector<Bar>& bars, std::string_view name) {
    constexpr double kWidth = 720;
    constexpr double kLabel = 96;
    constexpr double kText = 150;
    constexpr double kRow = 26;
    const double height = bars.size() * kRow + 8;
    double largest = 0;
    for (const Bar& bar : bars)
        largest = std::max(largest, bar.value);
    Append(out, "<figure><svg viewBox=\"0 0 ", SvgLength(kWidth), " ", SvgLength(height),
           "\" role=\"img\" aria-label=\"");
    AppendHtml(out, name);
    out += "\">";
    const double span = kWidth - kLabel - kText;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& bar = bars[i];
        const double y = 4 + i * kRow;
        const double length = largest > 0 ? span * bar.value / largest : 0;
        AppendSvgText(out, kLabel - 8, y + 17, Html(bar.label), "", "end");
        AppendSvgRect(out, kLabel, y + 3, std::max(length, 1.0), kRow - 8, bar.cssClass, bar.title);
        AppendSvgText(out, kLabel + length + 6, y + 17, Html(bar.text), "small");
    }
    out += "</svg></figure>\n";
}

void AppendGlobalWeights(std::string& out, const std::array<double, kMeasureCount>& global) {
    std::array<std::size_t, kMeasureCount> order{};
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return global[a] > global[b]; });
    std::vector<Bar> bars;
    for (const std::size_t m : order) {
        Bar bar;
        bar.label = kMeasureLabels[m];
        bar.value = global[m];
        bar.text = FormatFixed(global[m], 4);
        bar.title = std::string(kMeasureLabels[m]) + " " + FormatNumber(global[m]);
        bars.push_back(std::move(bar));
    }
    out += "<section>\n<h2>全局权重</h2>\n<p "
           "class=\"note\">每个措施的全局权重是它所属准则的权重乘以它在"
           "该准则下的局部权重，从大到小排列。</p>\n";
    AppendBarChart(out, bars, "全局权重");
    out += "</section>\n";
}

// The totals' histogram: bins of a round width with the band limits on bin
// edges, from 0 to past the largest total, and the limits drawn in.
void AppendHistogram(std::string& out, const std::vector<double>& totals, double largest) {
    constexpr std::array<double, 10> kWidths = {0.25, 0.5, 1, 2, 5, 10, 20, 50, 100, 200};
    constexpr std::size_t kMaxBins = 40;
    const double top = std::max(largest, 8.0);
    double width = kWidths.back();
    for (const double w : kWidths)
        if (std::ceil(top / w) <= kMaxBins) {
            width = w;
            break;
        }
    auto bins = static_cast<std::size_t>(std::ceil(top / width));
    if (bins * width <= largest) // the largest total on the last edge
        ++bins;
    std::vector<std::size_t> counts(bins, 0);
    for (const double total : totals) {
        auto bin = static_cast<std::size_t>(std::max(0.0, std::floor(total / width)));
        counts[std::min(bin, bins - 1)] += 1;
    }
    const std::size_t most = *std::max_element(counts.begin(), counts.end());
    const double hi = bins * width;

    constexpr double kWidth = 720, kHeight = 260;
    constexpr double kLeft = 56, kRight = 704, kTop = 22, kBottom = 220;
    const auto xOf = [&](double value) { return kLeft + (kRight - kLeft) * value / hi; };
    Append(out, "<figure><svg viewBox=\"0 0 ", SvgLength(kWidth), " ", SvgLength(kHeight),
           "\" role=\"img\" aria-label=\"总分分布\">");
    for (std::size_t b = 0; b < bins; ++b) {
        const double h = most > 0 ? (kBottom - kTop) * counts[b] / most : 0;
        const double from = b * width;
        std::string title = "[" + FormatNumber(from) + ", " + FormatNumber(from + width) + ") ";
        title += std::to_string(counts[b]);
        title += " 人";
        AppendSvgRect(out, xOf(from) + 1, kBottom - h, xOf(width) - kLeft - 2, h, "bar", title);
    }
    AppendSvgLine(out, kLeft, kBottom, kRight, kBottom, "axis");
    AppendSvgLine(out, kLeft, kTop, kLeft, kBottom, "axis");
    // Edge labels, at most about ten of them.
    const std::size_t every = (bins + 9) / 10;
    for (std::size_t b = 0; b <= bins; b += every)
        AppendSvgText(out, xOf(b * width), kBottom + 16, FormatNumber(b * width), "small",
                      "middle");
    AppendSvgText(out, kLeft - 6, kTop + 4, std::to_string(most), "small", "end");
    AppendSvgText(out, kLeft - 6, kBottom, "0", "small", "end");
    AppendSvgText(out, (kLeft + kRight) / 2, kHeight - 4, "总分", "small", "middle");
    for (std::size_t i = 0; i < kBandLimits.size(); ++i) {
        const double x = xOf(kBandLimits[i]);
        AppendSvgLine(out, x, kTop - 6, x, kBottom, "limit");
        AppendSvgText(out, x + 3, kTop - 8,
                      std::string(kBandWords[i + 1]) + " " + FormatNumber(kBandLimits[i]),
                      "small limit");
    }
    out += "</svg></figure>\n";
}

void AppendClass(std::string& out, ClassStats& stats) {
    out += "<section>\n<h2>班级成绩</h2>\n";
    Append(out, "<table class=\"figures\"><tr><th>已评分的学生</th><td>",
           std::to_string(stats.graded), "</td></tr><tr><th>有误的行</th><td>",
           std::to_string(stats.bad), "</td></tr><tr><th>数据行共计</th><td>",
           std::to_string(stats.rows), "</td></tr></table>\n");
    out += "<p class=\"note\">以下的总分、等级和平均分只计已评分的学生，有误的行不计在内。</p>\n";

    if (stats.graded > 0) {
        std::vector<double>& totals = stats.totals;
        const double smallest = *std::min_element(totals.begin(), totals.end());
        const double largest = *std::max_element(totals.begin(), totals.end());
        const double mean = stats.totalSum.Value() / static_cast<double>(stats.graded);
        // The middle total, or the mean of the middle two.
        const std::size_t half = totals.size() / 2;
        std::nth_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(half),
                         totals.end());
        double median = totals[half];
        if (totals.size() % 2 == 0)
            median = (*std::max_element(totals.begin(),
                                        totals.begin() + static_cast<std::ptrdiff_t>(half)) +
                      median) /
                     2;

        out += "<h3>总分</h3>\n";
        Append(out,
               "<table class=\"figures\"><thead><tr><th>平均</th><th>中位数</th><th>最低</th>"
               "<th>最高</th></tr></thead><tbody><tr>",
               ExactNumber(mean, 2, "td"), ExactNumber(median, 2, "td"),
               ExactNumber(smallest, 2, "td"), ExactNumber(largest, 2, "td"),
               "</tr></tbody></table>\n");

        out += "<h3>等级</h3>\n";
        std::vector<Bar> bars;
        for (std::size_t b = 0; b < kBandWords.size(); ++b) {
            Bar bar;
            bar.label = kBandWords[b];
            bar.value = static_cast<double>(stats.bands[b]);
            const double percent =
                100.0 * static_cast<double>(stats.bands[b]) / static_cast<double>(stats.graded);
            bar.text = std::to_string(stats.bands[b]) + " 人（" + FormatFixed(percent, 1) + "%）";
            bar.title = bar.label + " " + std::to_string(stats.bands[b]);
            bar.cssClass = "band" + std::to_string(b);
            bars.push_back(std::move(bar));
        }
        AppendBarChart(out, bars, "等级人数");

        out += "<h3>总分分布</h3>\n";
        AppendHistogram(out, totals, largest);

        out += "<h3>各措施的平均分</h3>\n<div class=\"scroll\"><table><thead><tr>"
               "<th class=\"row\">措施</th><th>平均分</th></tr></thead><tbody>\n";
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            Append(out, "<tr><th class=\"row\">", kMeasureLabels[m], "</th>",
                   ExactNumber(stats.measureSums[m].Value() / static_cast<double>(stats.graded), 2,
                               "td"),
                   "</tr>\n");
        out += "</tbody></table></div>\n";
    } else {
        out += "<p class=\"note\">没有已评分的学生。</p>\n";
    }

    if (stats.bad > 0) {
        out += "<h3>有误的行</h3>\n<ul class=\"problems\">\n";
        for (const std::string& line : stats.problemLines) {
            out += "<li><code>";
            AppendHtml(out, line);
            out += "</code></li>\n";
        }
        out += "</ul>\n";
        if (stats.problemLinesLeftOut > 0)
            Append(out, "<p class=\"note\">另有 ", std::to_string(stats.problemLinesLeftOut),
                   " 条未列出；ostrel-cli grade 会列出全部。</p>\n");
    }
    out += "</section>\n";
}

int RunReport(const ReportArgs& args, const CLI::App& app, CliIo& io) {
    RejectExtras(app, "report");
    if (args.judgements == "-" && args.scores == "-")
        throw CCliError("report: the judgements and the class cannot both come from the standard "
                        "input");
    const std::string judgementsText = ReadWholeInput(args.judgements, io, kJudgementsMaxBytes);
    const Judgements judgements = ParseJudgements(judgementsText, InputName(args.judgements));
    const Evaluation evaluation = Evaluate(judgements);
    for (std::size_t i = 0; i < kNodes.size(); ++i)
        if (!NodeIsFinite(evaluation.nodes[i]))
            throw CCliError("report: " + InputName(args.judgements) + ": the " + kNodeKeys[i] +
                            " weights overflow");
    const bool consistent = evaluation.AllConsistent();
    const std::array<double, kMeasureCount> global = GlobalWeights(evaluation.model);

    std::vector<Source> sources;
    {
        CSha256 sha;
        sha.Add(judgementsText);
        sources.push_back(
            {"判断文件", args.judgements == "-" ? "标准输入" : args.judgements, sha.Hex()});
    }
    // A class is graded only with judgements that pass: as grade, which
    // grades nothing then.
    std::optional<ClassStats> stats;
    if (!args.scores.empty() && consistent) {
        stats.emplace(ReadClass(args.scores, evaluation.model, io));
        sources.push_back({"成绩表", args.scores == "-" ? "标准输入" : args.scores, stats->sha256});
    }

    const std::string title =
        judgements.name.empty() ? std::string("程序设计能力评价") : judgements.name;
    std::string page;
    AppendHead(page, title);
    page += "<header><h1>";
    AppendHtml(page, title);
    page += "</h1><p class=\"subtitle\">程序设计能力评价报告（层次分析法）</p></header>\n";
    AppendSources(page, sources, args);

    page += "<section>\n<h2>层次结构与权重</h2>\n";
    if (!consistent)
        page += "<p class=\"note bad\">判断矩阵没有全部通过一致性检验：图中只有局部权重，"
                "不计算全局权重。</p>\n";
    AppendHierarchy(page, evaluation.model, consistent, global);
    page += "</section>\n";
    AppendMatrices(page, evaluation);
    if (consistent)
        AppendGlobalWeights(page, global);
    if (stats) {
        AppendClass(page, *stats);
    } else if (!args.scores.empty()) {
        page += "<section>\n<h2>班级成绩</h2>\n<p class=\"note bad\">判断矩阵没有全部通过一致性"
                "检验，未评分（成绩表未读取）。</p>\n</section>\n";
    }
    page += "</body>\n</html>\n";

    if (args.output.empty()) {
        io.out = std::move(page);
    } else {
        COutputFile file(args.output);
        file.Commit(WriteAll(file.Fd(), page));
    }
    if (!consistent)
        return kCliNotConsistent;
    return stats && stats->bad > 0 ? kCliUsageError : kCliSuccess;
}

} // namespace

CliCommand AddReportCommand(CLI::App& program) {
    auto args = std::make_shared<ReportArgs>();
    CLI::App* app = program.add_subcommand(
        "report", "One self-contained HTML page of the evaluation, and of a class with --scores.");
    app->footer(
        "The page holds the hierarchy with its weights, the four judgement matrices with\n"
        "their consistency test (and what to change in one that fails), the global weights\n"
        "and, with --scores, the class's grades: counts, bands, a histogram of the totals,\n"
        "mean, median, minimum, maximum, each measure's mean and the rows with errors.\n"
        "It names the version and the SHA-256 of each input and no clock time unless\n"
        "--date is given, so the same inputs give the same bytes. OUT is written through a\n"
        "temporary file beside it, renamed at the end.\n"
        "Exit status: 0 written, 1 judgements not consistent (written, class not graded),\n"
        "2 a usage error, a bad row in the class (written, rows listed) or a failed write.");
    app->add_option("--judgements", args->judgements, "The judgements file (see evaluate), or '-'.")
        ->type_name("FILE")
        ->required();
    app->add_option("--scores", args->scores, "The class's CSV, as grade reads it, or '-'.")
        ->type_name("CSV");
    app->add_option("--output", args->output, "Write to OUT instead of the standard output.")
        ->type_name("OUT");
    app->add_option("--date", args->date, "A date to print on the page.")->type_name("TEXT");
    app->allow_extras();
    return {app, [args, app](CliIo& io) { return RunReport(*args, *app, io); }};
}
