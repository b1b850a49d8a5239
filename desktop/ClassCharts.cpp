// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassCharts.h"

#include "desktop/Accessible.h"

#include "engine/NumberText.h"
#include "engine/Score.h"

#include <QPainter>

#include <algorithm>

namespace {

// The report's band colours, so that the window and the page agree.
const std::array<QColor, 4> kBandColours = {QColor(0xb5, 0x4a, 0x3c), QColor(0xd0, 0x9a, 0x38),
                                            QColor(0x5d, 0x9a, 0x55), QColor(0x2f, 0x6f, 0x9f)};

} // namespace

CBandChart::CBandChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("各等级人数"));
}

void CBandChart::SetCounts(const std::array<std::size_t, 4>& counts) {
    m_counts = counts;
    std::size_t total = 0;
    QString description;
    for (std::size_t b = 0; b < counts.size(); ++b) {
        total += counts[b];
        description += QString::fromUtf8("%1 %2 人；")
                           .arg(QString::fromUtf8(kGradeBands[b].word))
                           .arg(counts[b]);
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
    const int rowHeight = area.height() / 4;
    int countWidth = 0;
    for (const std::size_t count : m_counts)
        countWidth = std::max(countWidth, metrics.horizontalAdvance(QString::number(count)));
    const int barSpace = std::max(1, area.width() - labelWidth - countWidth - line / 2);
    for (std::size_t b = 0; b < m_counts.size(); ++b) {
        const int top = area.top() + static_cast<int>(b) * rowHeight;
        const QRect label(area.left(), top, labelWidth, rowHeight);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(kGradeBands[b].word));
        const int width = static_cast<int>(static_cast<double>(barSpace) * m_counts[b] / most);
        const QRect bar(area.left() + labelWidth, top + rowHeight / 6, width, rowHeight * 2 / 3);
        painter.fillRect(bar, kBandColours[b]);
        painter.drawText(QRect(bar.right() + line / 4, top, countWidth + line, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_counts[b]));
    }
}

CHistogramChart::CHistogramChart(QWidget* parent) : QWidget(parent) {
    desktop::InstallAccessibility();
    setAccessibleName(QString::fromUtf8("总分分布"));
}

void CHistogramChart::SetHistogram(TotalsHistogram histogram) {
    m_histogram = std::move(histogram);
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
    const QColor bar(0x4a, 0x78, 0xa8);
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
        const int w = metrics.horizontalAdvance(label);
        painter.drawText(QRectF(x - w / 2.0 - 2, plot.bottom() + 2, w + 4, line), Qt::AlignCenter,
                         label);
    }
    QPen limit(QColor(0xaa, 0, 0));
    limit.setStyle(Qt::DashLine);
    limit.setWidthF(1.5);
    for (std::size_t b = 1; b < kGradeBands.size(); ++b) {
        if (kGradeBands[b].from >= top)
            continue;
        const double x = xOf(kGradeBands[b].from);
        painter.setPen(limit);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(QColor(0xaa, 0, 0));
        painter.drawText(QPointF(x + 3, plot.top() - line / 4 - metrics.descent()),
                         QString::fromUtf8(kGradeBands[b].word));
    }
    painter.setPen(text);
    painter.drawText(QRect(plot.left(), height() - line, plot.width(), line), Qt::AlignCenter,
                     QString::fromUtf8("总分"));
}
