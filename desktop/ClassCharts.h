// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window's two drawings of the grades: the count of each grade
// band as bars, and a histogram of the totals with the band limits marked.
// Both are painted from figures the grading job computed, in the window's
// own palette and font, and grow with the window.
#pragma once

#include "grading/ClassStats.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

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
