// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The report page, built from an evaluation and a class already read.
#include "grading/Report.h"

#include "grading/ReportHtml.h"

#include "engine/Advice.h"
#include "engine/NumberText.h"
#include "engine/ResultText.h"
#include "engine/Score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace {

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
.warning { color: #8a1c00; font-weight: bold; }
code { font-family: "DejaVu Sans Mono", "Noto Sans Mono CJK SC", monospace; font-size: 0.85em;
  overflow-wrap: anywhere; }
.sources td { text-align: left; overflow-wrap: anywhere; }
/* A name of any length wraps on screen and on paper. */
h1 { overflow-wrap: anywhere; }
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
svg .band2 { fill: #5d9a55; } svg .band3 { fill: #2f6f9f; } svg .band4 { fill: #8f9a3c; }
svg .axis { stroke: #333; stroke-width: 1; }
svg line.limit { stroke: #a00; stroke-width: 1.5; stroke-dasharray: 4 3; }
svg text.limit { fill: #a00; }
/* Read by a screen reader, not shown: the numbers a chart draws. */
.sr { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0);
  white-space: nowrap; }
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

void AppendSources(std::string& out, const ReportInput& input) {
    out += "<section class=\"sources\">\n<h2>来源</h2>\n<div class=\"scroll\"><table>\n";
    out += "<tr><th class=\"row\">程序</th><td>";
    AppendHtml(out, input.program);
    out += "</td></tr>\n";
    for (const ReportSource& source : input.sources) {
        Append(out, "<tr><th class=\"row\">", source.what, "</th><td>");
        AppendIsolatedHtml(out, source.name);
        if (!source.sha256.empty())
            Append(out, "<br>SHA-256 <code>", source.sha256, "</code>");
        out += "</td></tr>\n";
    }
    if (!input.date.empty()) {
        out += "<tr><th class=\"row\">日期</th><td>";
        AppendIsolatedHtml(out, input.date);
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
    const ConstNodeArrays arrays = NodeArraysOf(model, node);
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
        const ConstNodeArrays arrays = NodeArraysOf(evaluation.model, node);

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

// A chart's words for a screen reader: its <title> and a <desc> of what it
// draws ("LABEL TEXT；" each), the first children of its <svg>; and after the
// figure a table of the same, for screen readers only (the chart shows the
// numbers already).
void AppendChartTitle(std::string& out, std::string_view name,
                      const std::vector<std::pair<std::string, std::string>>& rows) {
    out += "<title>";
    AppendHtml(out, name);
    out += "</title><desc>";
    for (const auto& [label, value] : rows) {
        AppendHtml(out, label);
        out += " ";
        AppendHtml(out, value);
        out += "；";
    }
    out += "</desc>";
}

void AppendChartTable(std::string& out, std::string_view name, std::string_view heading,
                      const std::vector<std::pair<std::string, std::string>>& rows) {
    out += "<table class=\"sr\"><caption>";
    AppendHtml(out, name);
    out += "</caption><tr><th>";
    AppendHtml(out, heading);
    out += "</th><th></th></tr>";
    for (const auto& [label, value] : rows) {
        out += "<tr><th class=\"row\">";
        AppendHtml(out, label);
        out += "</th><td>";
        AppendHtml(out, value);
        out += "</td></tr>";
    }
    out += "</table>\n";
}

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
    std::vector<std::pair<std::string, std::string>> rows;
    for (const Bar& bar : bars)
        rows.emplace_back(bar.label, bar.text);
    AppendChartTitle(out, name, rows);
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
    AppendChartTable(out, name, name, rows);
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
void AppendHistogram(std::string& out, const std::vector<double>& totals, double largest,
                     GradeScheme scheme) {
    const std::span<const GradeBand> bandList = GradeBandsOf(scheme);
    const TotalsHistogram histogram = HistogramOfTotals(totals, largest);
    const double width = histogram.width;
    const std::vector<std::size_t>& counts = histogram.counts;
    const std::size_t bins = counts.size();
    const std::size_t most = *std::max_element(counts.begin(), counts.end());
    const double hi = bins * width;

    constexpr double kWidth = 720, kHeight = 260;
    constexpr double kLeft = 56, kRight = 704, kTop = 22, kBottom = 220;
    const auto xOf = [&](double value) { return kLeft + (kRight - kLeft) * value / hi; };
    Append(out, "<figure><svg viewBox=\"0 0 ", SvgLength(kWidth), " ", SvgLength(kHeight),
           "\" role=\"img\" aria-label=\"总分分布\">");
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t b = 0; b < bins; ++b)
        rows.emplace_back("总分 " + FormatNumber(b * width) + "–" + FormatNumber((b + 1) * width),
                          std::to_string(counts[b]) + " 人");
    AppendChartTitle(out, "总分分布", rows);
    for (std::size_t b = 0; b < bins; ++b) {
        const double h = most > 0 ? (kBottom - kTop) * counts[b] / most : 0;
        const double from = b * width;
        std::string title;
        Append(title, "[", FormatNumber(from), ", ", FormatNumber(from + width), ") ",
               std::to_string(counts[b]), " 人");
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
    for (std::size_t b = 1; b < bandList.size(); ++b) {
        const double x = xOf(bandList[b].from);
        AppendSvgLine(out, x, kTop - 6, x, kBottom, "limit");
        AppendSvgText(out, x + 3, kTop - 8,
                      std::string(bandList[b].word) + " " + FormatNumber(bandList[b].from),
                      "small limit");
    }
    out += "</svg></figure>\n";
    AppendChartTable(out, "总分分布", "总分", rows);
}

// The class list to print: rank, the sheet's ID and name, total and grade.
void AppendClassList(std::string& out, const ClassStats& stats) {
    if (!stats.listing)
        return;
    out += "<h3>学生名单</h3>\n";
    if (stats.graded > ClassStats::kMaxListed) {
        Append(out, "<p class=\"note\">已评分的学生多于 ", std::to_string(ClassStats::kMaxListed),
               " 人，名单不列在报告里：请看评分表（ostrel-cli grade 的输出）。</p>\n");
        return;
    }
    const bool id = stats.studentColumns.id.has_value();
    const bool name = stats.studentColumns.name.has_value();
    out += "<div class=\"scroll\"><table class=\"students\"><thead><tr><th>名次</th>";
    if (id)
        Append(out, "<th>", Html(stats.idHeader), "</th>");
    if (name)
        Append(out, "<th>", Html(stats.nameHeader), "</th>");
    if (!id && !name)
        out += "<th>行</th>";
    out += "<th>总分</th><th>等级</th></tr></thead><tbody>\n";
    for (const auto& [rank, student] : stats.Ranked()) {
        Append(out, "<tr><td>", std::to_string(rank), "</td>");
        if (id)
            Append(out, "<td>", Html(student->id), "</td>");
        if (name)
            Append(out, "<td>", Html(student->name), "</td>");
        if (!id && !name)
            Append(out, "<td>", std::to_string(student->line), "</td>");
        Append(out, ExactNumber(student->total, 2, "td"), "<td>", Html(student->grade),
               "</td></tr>\n");
    }
    out += "</tbody></table></div>\n";
}

// The scheme's name and limits: "四档（2/4/6）", "百分制（60/70/80/90）".
std::string SchemeText(GradeScheme scheme) {
    std::string text = scheme == GradeScheme::Percent ? "百分制（" : "四档（";
    const std::span<const GradeBand> bands = GradeBandsOf(scheme);
    for (std::size_t b = 1; b < bands.size(); ++b) {
        if (b > 1)
            text += '/';
        text += FormatNumber(bands[b].from);
    }
    return text + "）";
}

// Each measure's full marks, "作业成绩 20、考试成绩 100、…"; one figure
// when they are all the same.
std::string FullMarksText(const std::array<double, kMeasureCount>& marks) {
    if (std::all_of(marks.begin(), marks.end(), [&](double m) { return m == marks[0]; }))
        return "每项 " + FormatNumber(marks[0] > 0 ? marks[0] : 100);
    std::string text;
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        text += std::string(m > 0 ? "、" : "") + kMeasureLabels[m] + " " +
                FormatNumber(marks[m] > 0 ? marks[m] : 100);
    return text;
}

void AppendClass(std::string& out, ClassStats& stats, GradeScheme scheme,
                 const std::array<double, kMeasureCount>& fullMarks) {
    if (stats.scale.Wrong(scheme))
        Append(out, "<p class=\"warning\">注意：", std::to_string(stats.scale.Graded()),
               " 名已评分学生中有 ", std::to_string(stats.scale.Over()), " 名的总分超过 10（平均 ",
               FormatFixed(stats.scale.Mean(), 1),
               "），四档的等级线在 2、4、6；如果成绩表是百分制，请用 --scheme percent 按 "
               "60/70/80/90 评分。</p>\n");
    out += "<section>\n<h2>班级成绩</h2>\n";
    Append(out, "<table class=\"figures\"><tr><th>等级</th><td>", Html(SchemeText(scheme)),
           "</td></tr>",
           scheme == GradeScheme::Percent
               ? "<tr><th>满分</th><td>" + Html(FullMarksText(fullMarks)) + "</td></tr>"
               : std::string(),
           "</table>\n");
    Append(out, "<table class=\"figures\"><tr><th>已评分的学生</th><td>",
           std::to_string(stats.graded), "</td></tr><tr><th>有误的行</th><td>",
           std::to_string(stats.bad), "</td></tr>",
           stats.excused > 0 ? "<tr><th>未评分（免评或无成绩）</th><td>" +
                                   std::to_string(stats.excused) + "</td></tr>"
                             : std::string(),
           "<tr><th>数据行共计</th><td>", std::to_string(stats.rows), "</td></tr></table>\n");
    out += "<p class=\"note\">以下的总分、等级和平均分只计已评分的学生，有误的行不计在内。</p>\n";

    if (stats.graded > 0) {
        const double smallest = stats.Smallest();
        const double largest = stats.Largest();
        const double mean = stats.Mean();
        const double median = stats.Median();

        out += "<h3>总分</h3>\n";
        Append(out,
               "<table class=\"figures\"><thead><tr><th>平均</th><th>中位数</th><th>最低</th>"
               "<th>最高</th></tr></thead><tbody><tr>",
               ExactNumber(mean, 2, "td"), ExactNumber(median, 2, "td"),
               ExactNumber(smallest, 2, "td"), ExactNumber(largest, 2, "td"),
               "</tr></tbody></table>\n");

        out += "<h3>等级</h3>\n";
        std::vector<Bar> bars;
        for (std::size_t b = 0; b < GradeBandsOf(stats.scheme).size(); ++b) {
            Bar bar;
            bar.label = GradeBandsOf(stats.scheme)[b].word;
            bar.value = static_cast<double>(stats.bands[b]);
            const double percent =
                100.0 * static_cast<double>(stats.bands[b]) / static_cast<double>(stats.graded);
            bar.text = std::to_string(stats.bands[b]) + " 人（" + FormatFixed(percent, 1) + "%）";
            bar.title = bar.label + " " + std::to_string(stats.bands[b]);
            bar.cssClass = "band" + std::to_string(GradeBandColour(stats.scheme, b));
            bars.push_back(std::move(bar));
        }
        AppendBarChart(out, bars, "等级人数");

        out += "<h3>总分分布</h3>\n";
        AppendHistogram(out, stats.totals, largest, stats.scheme);

        out += "<h3>各措施的平均分</h3>\n<div class=\"scroll\"><table><thead><tr>"
               "<th class=\"row\">措施</th><th>平均分</th></tr></thead><tbody>\n";
        for (std::size_t m = 0; m < kMeasureCount; ++m)
            Append(out, "<tr><th class=\"row\">", kMeasureLabels[m], "</th>",
                   ExactNumber(stats.measureSums[m].Value() / static_cast<double>(stats.graded), 2,
                               "td"),
                   "</tr>\n");
        out += "</tbody></table></div>\n";
        AppendClassList(out, stats);
    } else {
        out += "<p class=\"note\">没有已评分的学生。</p>\n";
    }

    if (stats.bad > 0) {
        out += "<h3>有误的行</h3>\n<ul class=\"problems\">\n";
        for (const std::string& line : stats.problemLines) {
            out += "<li><code>";
            AppendIsolatedHtml(out, line);
            out += "</code></li>\n";
        }
        out += "</ul>\n";
        if (stats.problemLinesLeftOut > 0)
            Append(out, "<p class=\"note\">另有 ", std::to_string(stats.problemLinesLeftOut),
                   " 条未列出；ostrel-cli grade 会列出全部。</p>\n");
    }
    out += "</section>\n";
}

// The members, their weights and each one's CR per node, the inconsistent
// marked, and the consensus per node.
void AppendTeam(std::string& out, const ReportInput& input) {
    const TeamEvaluation& team = *input.team;
    out += "<section>\n<h2>教学团队</h2>\n<p class=\"note\">团队的判断矩阵由各成员的判断逐格"
           "加权几何平均得出（权重归一），以下的层次结构、判断矩阵和成绩都按团队的判断计算。"
           "</p>\n<div class=\"scroll\"><table><thead><tr><th class=\"row\">成员</th>"
           "<th>权重</th>";
    for (std::size_t n = 0; n < kNodes.size(); ++n) {
        out += "<th>";
        AppendHtml(out, NodeLabel(kNodes[n].node));
        out += " CR</th>";
    }
    out += "</tr></thead><tbody>\n";
    const auto appendCr = [&](const NodeResult& node) {
        const bool ok = node.result == AHP_OK;
        Append(out, "<td class=\"", ok ? "ok" : "bad", "\" title=\"", FormatNumber(node.detail.cr),
               "\">", FormatFixed(node.detail.cr, 4), ok ? "" : " ✗", "</td>");
    };
    for (std::size_t i = 0; i < team.members.size(); ++i) {
        out += "<tr><td class=\"text\">";
        AppendHtml(out, i < input.teamFiles.size() ? input.teamFiles[i] : std::string());
        Append(out, "</td>", ExactNumber(team.weights[i], 4, "td"));
        for (const NodeResult& node : team.members[i].nodes)
            appendCr(node);
        out += "</tr>\n";
    }
    out += "<tr><th class=\"row\">团队</th><td>1</td>";
    for (const NodeResult& node : team.group.nodes)
        appendCr(node);
    out += "</tr>\n<tr><th class=\"row\">一致程度</th><td></td>";
    for (const double consensus : team.consensus)
        Append(out, "<td title=\"", FormatNumber(consensus), "\">", FormatFixed(consensus, 3), " ",
               kConsensusWords[ConsensusLevel(consensus)].chinese, "</td>");
    out += "</tr>\n</tbody></table></div>\n<p class=\"note\">✗ 不满足一致性（CR ≥ 0.1）。"
           "一致程度是各成员权重向量的相对同质性（Shannon 熵），1 为完全一致：0.5 以下很低，"
           "0.625 以下低，0.75 以下中等，0.875 以下高，其上很高。</p>\n</section>\n";
}

// How many students change band when a criterion weight moves a little,
// the borderline students and the margins' chart.
void AppendStability(std::string& out, const StabilityStats& stats) {
    out += "<section>\n<h2>成绩稳定性</h2>\n<p class=\"note\">把一个准则的权重改动一点（另两个"
           "准则按比例调整，和仍为 1；局部权重不变），等级会改变的学生。裕量是使等级改变的最小"
           "改动。</p>\n";
    out += "<table class=\"figures\"><thead><tr><th>权重改动</th><th>等级会改变的学生</th>"
           "</tr></thead><tbody>\n";
    for (std::size_t i = 0; i < StabilityStats::kMoves.size(); ++i) {
        const double percent = stats.students > 0 ? 100.0 * static_cast<double>(stats.changing[i]) /
                                                        static_cast<double>(stats.students)
                                                  : 0;
        Append(out, "<tr><td>±", FormatFixed(StabilityStats::kMoves[i], 2), "</td><td>",
               std::to_string(stats.changing[i]), " 人（", FormatFixed(percent, 1),
               "%）</td></tr>\n");
    }
    out += "</tbody></table>\n";

    out += "<h3>临界的学生</h3>\n";
    if (stats.borderline.empty()) {
        out += "<p class=\"note\">没有裕量小于 0.05 的学生。</p>\n";
    } else {
        out += "<p class=\"note\">裕量小于 0.05 的学生，最近的在前。</p>\n<div "
               "class=\"scroll\"><table><thead><tr><th>行</th><th class=\"row\">学号</th>"
               "<th class=\"row\">姓名</th><th>总分</th><th class=\"row\">等级</th>"
               "<th class=\"row\">改动的权重</th><th>改动</th><th class=\"row\">变为</th>"
               "</tr></thead><tbody>\n";
        for (const StabilityStats::Borderline& b : stats.borderline) {
            Append(out, "<tr><td>", std::to_string(b.line), "</td><td class=\"text\">");
            AppendHtml(out, b.id);
            out += "</td><td class=\"text\">";
            AppendHtml(out, b.name);
            Append(out, "</td>", ExactNumber(b.total, 2, "td"), "<td class=\"text\">",
                   GradeBandsOf(stats.scheme)[b.band].word, "</td><td class=\"text\">",
                   kCriterionLabels[b.weight], "</td><td title=\"", FormatNumber(b.delta), "\">",
                   b.delta > 0 ? "+" : "", FormatFixed(b.delta, 4), "</td><td class=\"text\">",
                   GradeBandsOf(stats.scheme)[b.to].word, "</td></tr>\n");
        }
        out += "</tbody></table></div>\n";
        if (stats.borderlineCount > stats.borderline.size())
            Append(out, "<p class=\"note\">另有 ",
                   std::to_string(stats.borderlineCount - stats.borderline.size()),
                   " 名未列出；ostrel-cli stability 会列出全部学生。</p>\n");
    }

    out += "<h3>裕量分布</h3>\n";
    std::vector<Bar> bars;
    for (std::size_t b = 0; b < StabilityStats::kBins; ++b) {
        Bar bar;
        if (b + 2 < StabilityStats::kBins)
            bar.label = FormatFixed(0.01 * static_cast<double>(b), 2) + "–" +
                        FormatFixed(0.01 * static_cast<double>(b + 1), 2);
        else if (b + 2 == StabilityStats::kBins)
            bar.label = "≥ 0.20";
        else
            bar.label = "不会改变";
        bar.value = static_cast<double>(stats.bins[b]);
        bar.text = std::to_string(stats.bins[b]) + " 人";
        bar.title = bar.label + " " + bar.text;
        bars.push_back(std::move(bar));
    }
    AppendBarChart(out, bars, "裕量分布");
    out += "</section>\n";
}

} // namespace

std::string BuildReportPage(const ReportInput& input) {
    const Judgements& judgements = *input.judgements;
    const Evaluation& evaluation = *input.evaluation;
    const bool consistent = evaluation.AllConsistent();
    const std::array<double, kMeasureCount> global = GlobalWeights(evaluation.model);

    const std::string title =
        judgements.name.empty() ? std::string("程序设计能力评价") : judgements.name;
    std::string page;
    AppendHead(page, title);
    page += "<header><h1>";
    AppendIsolatedHtml(page, title);
    page += "</h1><p class=\"subtitle\">程序设计能力评价报告（层次分析法）</p></header>\n";
    AppendSources(page, input);
    if (input.team)
        AppendTeam(page, input);

    page += "<section>\n<h2>层次结构与权重</h2>\n";
    if (!consistent)
        page += "<p class=\"note bad\">判断矩阵没有全部通过一致性检验：图中只有局部权重，"
                "不计算全局权重。</p>\n";
    AppendHierarchy(page, evaluation.model, consistent, global);
    page += "</section>\n";
    AppendMatrices(page, evaluation);
    if (consistent)
        AppendGlobalWeights(page, global);
    if (input.stats) {
        AppendClass(page, *input.stats, input.scheme, input.fullMarks);
        if (input.stability)
            AppendStability(page, *input.stability);
    } else if (input.classGiven) {
        page += "<section>\n<h2>班级成绩</h2>\n<p class=\"note bad\">判断矩阵没有全部通过一致性"
                "检验，未评分（成绩表未读取）。</p>\n</section>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}
