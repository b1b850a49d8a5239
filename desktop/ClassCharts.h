// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window's two drawings of the grades: the count of each grade
// band as bars, and a histogram of the totals with the band limits marked.
// Both are painted from figures the grading job computed, in the window's
// own palette and font, and grow with the window.
#pragma once

#include "grading/ClassStats.h"
#include "grading/Stability.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QPalette;

// The contrast of two colours as the accessibility guidelines reckon it,
// from 1:1 to 21:1.
double ContrastRatio(const QColor& a, const QColor& b);
// `wanted` made lighter or darker, its hue kept, until it stands out from
// `background` by `ratio`; the palette's text colour when no shade does.
QColor LegibleColour(const QColor& wanted, const QPalette& palette, double ratio);
// The drawings' colours, from the palette: lines and bars at 3:1 against the
// window, text at 4.5:1.
QColor ChartBarColour(const QPalette& palette);
QColor BandLineColour(const QPalette& palette);
QColor BandTextColour(const QPalette& palette);
// The colour of a problem's text: red, as legible as any text.
QColor ProblemTextColour(const QPalette& palette);

class CBandChart : public QWidget {
    Q_OBJECT
public:
    explicit CBandChart(QWidget* parent = nullptr);
    // The count of each band of `scheme`.
    void SetCounts(const std::array<std::size_t, kMaxGradeBands>& counts,
                   GradeScheme scheme = GradeScheme::FourBand);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::size_t> m_counts = std::vector<std::size_t>(kGradeBands.size());
    GradeScheme m_scheme = GradeScheme::FourBand;
};

class CHistogramChart : public QWidget {
    Q_OBJECT
public:
    explicit CHistogramChart(QWidget* parent = nullptr);
    void SetHistogram(TotalsHistogram histogram, GradeScheme scheme = GradeScheme::FourBand);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TotalsHistogram m_histogram;
    GradeScheme m_scheme = GradeScheme::FourBand;
};

// How firm the class's grades are: the students by their margin, in bins of
// 0.01 up to 0.20, then those beyond and those whose band no move changes.
class CMarginChart : public QWidget {
    Q_OBJECT
public:
    explicit CMarginChart(QWidget* parent = nullptr);
    void SetBins(const std::array<std::size_t, StabilityStats::kBins>& bins);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::size_t, StabilityStats::kBins> m_bins{};
};

// One student's firmness: for each criterion weight a bar from 0 to 1 with
// the interval that keeps the grade and today's weight marked.
class CIntervalChart : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString label;
        double weight = 0;
        WeightInterval interval;
    };
    explicit CIntervalChart(QWidget* parent = nullptr);
    void SetRows(std::vector<Row> rows);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Row> m_rows;
};
