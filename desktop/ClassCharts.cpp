// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassCharts.h"

#include "desktop/Accessible.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The report's band colours, so that the window and the page agree (made
// lighter or darker where the palette's background needs it).
const std::array<QColor, 5> kBandColours = {QColor(0xb5, 0x4a, 0x3c), QColor(0xd0, 0x9a, 0x38),
                                            QColor(0x5d, 0x9a, 0x55), QColor(0x2f, 0x6f, 0x9f),
                                            QColor(0x8f, 0x9a, 0x3c)};

double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

// A label centred on `x`, moved inside [0, right] rather than cut off.
QRectF LabelAt(double x, int top, int w, int h, int right) {
    const double width = w + 4;
    const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, right - width));
    return {left, static_cast<double>(top), width, static_cast<double>(h)};
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleColour(const QColor& wanted, const QPalette& palette, double ratio) {
    const QColor background = palette.color(QPalette::Window);
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    // Away from the background: darker on a light one, lighter on a dark one.
    const bool darker = Luminance(background) > 0.18;
    const QColor hsl = wanted.toHsl();
    for (int step = 1; step <= 20; ++step) {
        const double lightness = darker ? hsl.lightnessF() * (1 - step / 20.0)
                                        : hsl.lightnessF() + (1 - hsl.lightnessF()) * step / 20.0;
        const QColor shade =
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb();
        if (ContrastRatio(shade, background) >= ratio)
            return shade;
    }
    return palette.color(QPalette::WindowText);
}

QColor ChartBarColour(const QPalette& palette) {
    return LegibleColour(palette.color(QPalette::Highlight), palette, 3.0);
}

QColor BandLineColour(const QPalette& palette) {
    // Between the text and the highlight, so that it is told from the bars.
    const QColor text = palette.color(QPalette::WindowText);
    const QColor mark = palette.color(QPalette::Highlight);
    const QColor mixed((text.red() + 2 * mark.red()) / 3, (text.green() + mark.green()) / 2,
                       (text.blue() + mark.blue()) / 4);
    return LegibleColour(mixed, palette, 3.0);
}

QColor BandTextColour(const QPalette& palette) {
    return LegibleColour(BandLineColour(palette), palette, 4.5);
}

QColor ProblemTextColour(const QPalette& palette) {
    return LegibleColour(QColor(0xa0, 0, 0), palette, 4.5);
}

CBandChart::CBandChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("各等级人数"));
}

void CBandChart::SetCounts(const std::array<std::size_t, kMaxGradeBands>& counts,
                           GradeScheme scheme) {
    m_scheme = scheme;
    m_counts.assign(counts.begin(), counts.begin() + GradeBandsOf(scheme).size());
    std::size_t total = 0;
    QString description;
    for (std::size_t b = 0; b < m_counts.size(); ++b) {
        total += m_counts[b];
        description += QString::fromUtf8("%1 %2 人；")
                           .arg(QString::fromUtf8(GradeBandsOf(scheme)[b].word))
                           .arg(m_counts[b]);
    }
    setAccessibleDescription(description);
    update();
}

QSize CBandChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QString::fromUtf8("不及格")) * 7, metrics.height() * 8};
}

QSize CBandChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QString::fromUtf8("不及格")) * 5, metrics.height() * 6};
}

void CBandChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRect area = rect().adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const int labelWidth = metrics.horizontalAdvance(QString::fromUtf8("不及格")) + line / 2;
    const std::size_t most =
        std::max<std::size_t>(1, *std::max_element(m_counts.begin(), m_counts.end()));
    const int rowHeight =
        area.height() / static_cast<int>(std::max<std::size_t>(1, m_counts.size()));
    int countWidth = 0;
    for (const std::size_t count : m_counts)
        countWidth = std::max(countWidth, metrics.horizontalAdvance(QString::number(count)));
    const int barSpace = std::max(1, area.width() - labelWidth - countWidth - line / 2);
    for (std::size_t b = 0; b < m_counts.size(); ++b) {
        const int top = area.top() + static_cast<int>(b) * rowHeight;
        const QRect label(area.left(), top, labelWidth, rowHeight);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(GradeBandsOf(m_scheme)[b].word));
        const int width = static_cast<int>(static_cast<double>(barSpace) * m_counts[b] / most);
        const QRect bar(area.left() + labelWidth, top + rowHeight / 6, width, rowHeight * 2 / 3);
        painter.fillRect(bar,
                         LegibleColour(kBandColours[GradeBandColour(m_scheme, b)], palette(), 3.0));
        painter.drawText(QRect(bar.right() + line / 4, top, countWidth + line, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_counts[b]));
    }
}

CHistogramChart::CHistogramChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("总分分布"));
}

void CHistogramChart::SetHistogram(TotalsHistogram histogram, GradeScheme scheme) {
    m_histogram = std::move(histogram);
    m_scheme = scheme;
    // Each bar as the screen reader reads it: "总分 4–5：3 人；".
    QString description;
    for (std::size_t b = 0; b < m_histogram.counts.size(); ++b) {
        const double from = static_cast<double>(b) * m_histogram.width;
        description += QString::fromUtf8("总分 %1–%2：%3 人；")
                           .arg(QString::fromStdString(FormatNumber(from)),
                                QString::fromStdString(FormatNumber(from + m_histogram.width)))
                           .arg(m_histogram.counts[b]);
    }
    setAccessibleDescription(description);
    update();
}

QSize CHistogramChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 24, metrics.height() * 9};
}

QSize CHistogramChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 14, metrics.height() * 6};
}

void CHistogramChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const std::vector<std::size_t>& counts = m_histogram.counts;
    const std::size_t most =
        counts.empty() ? 1
                       : std::max<std::size_t>(1, *std::max_element(counts.begin(), counts.end()));
    const QString mostText = QString::number(most);
    const int left = metrics.horizontalAdvance(mostText) + line / 2;
    // A line above the plot for the band words, two below it for the edges
    // and the axis's name.
    const QRect plot(left, line * 3 / 2, std::max(1, width() - left - line),
                     std::max(1, height() - 3 * line - line / 2));
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRect(0, plot.top() - line / 2, left - line / 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, mostText);
    painter.drawText(QRect(0, plot.bottom() - line / 2, left - line / 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, "0");
    if (counts.empty())
        return;
    const double top = static_cast<double>(counts.size()) * m_histogram.width;
    const auto xOf = [&](double value) { return plot.left() + plot.width() * value / top; };
    const QColor bar = ChartBarColour(palette());
    for (std::size_t b = 0; b < counts.size(); ++b) {
        const double from = static_cast<double>(b) * m_histogram.width;
        const double h = static_cast<double>(plot.height()) * counts[b] / most;
        painter.fillRect(QRectF(xOf(from) + 1, plot.bottom() - h,
                                xOf(from + m_histogram.width) - xOf(from) - 2, h),
                         bar);
    }
    // Edge labels, at most about eight of them.
    const std::size_t every = (counts.size() + 7) / 8;
    for (std::size_t b = 0; b <= counts.size(); b += every) {
        const double x = xOf(static_cast<double>(b) * m_histogram.width);
        const QString label =
            QString::fromStdString(FormatNumber(static_cast<double>(b) * m_histogram.width));
        painter.drawText(
            LabelAt(x, plot.bottom() + 2, metrics.horizontalAdvance(label), line, width()),
            Qt::AlignCenter, label);
    }
    QPen limit(BandLineColour(palette()));
    limit.setStyle(Qt::DashLine);
    limit.setWidthF(1.5);
    const std::span<const GradeBand> bands = GradeBandsOf(m_scheme);
    for (std::size_t b = 1; b < bands.size(); ++b) {
        if (bands[b].from >= top)
            continue;
        const double x = xOf(bands[b].from);
        painter.setPen(limit);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(BandTextColour(palette()));
        const QString word = QString::fromUtf8(bands[b].word);
        const double at = std::min<double>(x + 3, width() - metrics.horizontalAdvance(word) - 1);
        painter.drawText(QPointF(at, plot.top() - line / 4 - metrics.descent()), word);
    }
    painter.setPen(text);
    painter.drawText(QRect(plot.left(), height() - line, plot.width(), line), Qt::AlignCenter,
                     QString::fromUtf8("总分"));
}

CMarginChart::CMarginChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("余量分布"));
}

void CMarginChart::SetBins(const std::array<std::size_t, StabilityStats::kBins>& bins) {
    m_bins = bins;
    QString description;
    for (std::size_t b = 0; b < bins.size(); ++b) {
        QString label;
        if (b + 2 < bins.size())
            label = QString::fromStdString(FormatFixed(0.01 * static_cast<double>(b), 2) + "–" +
                                           FormatFixed(0.01 * static_cast<double>(b + 1), 2));
        else
            label = QString::fromUtf8(b + 2 == bins.size() ? "≥ 0.20" : "不会改变");
        description += QString::fromUtf8("%1 %2 人；").arg(label).arg(bins[b]);
    }
    setAccessibleDescription(description);
    update();
}

QSize CMarginChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 20, metrics.height() * 7};
}

QSize CMarginChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 14, metrics.height() * 5};
}

void CMarginChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const std::size_t most =
        std::max<std::size_t>(1, *std::max_element(m_bins.begin(), m_bins.end()));
    const QString mostText = QString::number(most);
    const int left = metrics.horizontalAdvance(mostText) + line / 2;
    const QRect plot(left, line / 2, std::max(1, width() - left - line / 2),
                     std::max(1, height() - 2 * line - line / 2));
    const QColor text = palette().color(QPalette::WindowText);
    painter.setPen(text);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawText(QRect(0, plot.top() - line / 2, left - line / 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, mostText);
    painter.drawText(QRect(0, plot.bottom() - line / 2, left - line / 4, line),
                     Qt::AlignRight | Qt::AlignVCenter, "0");
    // Twenty bins of 0.01, a gap, then the two others.
    const double slot = plot.width() / (static_cast<double>(m_bins.size()) + 1);
    const auto xOf = [&](std::size_t b) {
        return plot.left() + slot * (static_cast<double>(b) + (b + 2 >= m_bins.size() ? 1 : 0));
    };
    const QColor bar = ChartBarColour(palette());
    for (std::size_t b = 0; b < m_bins.size(); ++b) {
        const double h = static_cast<double>(plot.height()) * m_bins[b] / most;
        painter.fillRect(QRectF(xOf(b) + 1, plot.bottom() - h, slot - 2, h),
                         b + 1 == m_bins.size()
                             ? LegibleColour(palette().color(QPalette::Mid), palette(), 3.0)
                             : bar);
    }
    painter.setPen(text);
    for (std::size_t b = 0; b + 2 <= m_bins.size() - 2; b += 5) {
        const QString label = QString::fromStdString(FormatFixed(0.01 * static_cast<double>(b), 2));
        painter.drawText(LabelAt(plot.left() + slot * static_cast<double>(b), plot.bottom() + 2,
                                 metrics.horizontalAdvance(label), line, width()),
                         Qt::AlignCenter, label);
    }
    const QString none = QString::fromUtf8("不变");
    painter.drawText(LabelAt(xOf(m_bins.size() - 1) + slot / 2, plot.bottom() + 2,
                             metrics.horizontalAdvance(none), line, width()),
                     Qt::AlignCenter, none);
    painter.drawText(QRect(plot.left(), height() - line, plot.width(), line), Qt::AlignCenter,
                     QString::fromUtf8("余量"));
}

CIntervalChart::CIntervalChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("权重区间"));
}

void CIntervalChart::SetRows(std::vector<Row> rows) {
    m_rows = std::move(rows);
    QString description;
    for (const Row& row : m_rows)
        description += QString::fromUtf8("%1 权重 %2，区间 %3 到 %4；")
                           .arg(row.label, QString::fromStdString(FormatFixed(row.weight, 4)),
                                QString::fromStdString(FormatFixed(row.interval.low, 4)),
                                QString::fromStdString(FormatFixed(row.interval.high, 4)));
    setAccessibleDescription(description);
    update();
}

QSize CIntervalChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 18, metrics.height() * (2 * kCriterionCount + 1)};
}

QSize CIntervalChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.height() * 16, metrics.height() * (2 * kCriterionCount + 1)};
}

void CIntervalChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QColor text = palette().color(QPalette::WindowText);
    int labelWidth = 0;
    for (const Row& row : m_rows)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label));
    labelWidth += line / 2;
    const int left = labelWidth;
    const int right = width() - metrics.horizontalAdvance("0.0000–0.0000") - line;
    const int span = std::max(1, right - left);
    const auto xOf = [&](double value) { return left + span * std::clamp(value, 0.0, 1.0); };
    const QColor groove = LegibleColour(palette().color(QPalette::Mid), palette(), 3.0);
    const QColor kept = ChartBarColour(palette());
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        const int top = line / 2 + static_cast<int>(r) * 2 * line;
        painter.setPen(text);
        painter.drawText(QRect(0, top, labelWidth, line * 3 / 2), Qt::AlignLeft | Qt::AlignVCenter,
                         row.label);
        const double middle = top + line * 0.75;
        painter.fillRect(QRectF(left, middle - 1, span, 2), groove);
        painter.fillRect(QRectF(xOf(row.interval.low), middle - line / 3.0,
                                std::max(1.0, xOf(row.interval.high) - xOf(row.interval.low)),
                                line * 2 / 3.0),
                         kept);
        QPen today(text);
        today.setWidthF(2);
        painter.setPen(today);
        painter.drawLine(QPointF(xOf(row.weight), middle - line * 0.6),
                         QPointF(xOf(row.weight), middle + line * 0.6));
        painter.setPen(text);
        painter.drawText(QRect(right + line / 2, top, width() - right - line / 2, line * 3 / 2),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(FormatFixed(row.interval.low, 4) + "–" +
                                                FormatFixed(row.interval.high, 4)));
    }
}
