// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassTables.h"

#include "engine/Hierarchy.h"
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <cmath>
#include <limits>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void CErrorTableModel::SetResult(std::shared_ptr<const ClassJobResult> result) {
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

int CErrorTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_result ? 0 : static_cast<int>(m_result->errors.size());
}

int CErrorTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant CErrorTableModel::data(const QModelIndex& index, int role) const {
    if (!m_result || !index.isValid() || (role != Qt::DisplayRole && role != kSortRole))
        return {};
    const ClassErrorRow& row = m_result->errors[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case 0:
        return role == kSortRole ? QVariant(static_cast<qulonglong>(row.line))
                                 : QVariant(QString::number(row.line));
    case 1:
        return Text(row.column);
    default:
        return Text(row.message);
    }
}

QVariant CErrorTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeads[] = {"行", "列", "错误"};
    return section >= 0 && section < 3 ? QString::fromUtf8(kHeads[section]) : QVariant();
}

void CStudentTableModel::SetResult(std::shared_ptr<const ClassJobResult> result) {
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

int CStudentTableModel::IdentityColumns() const {
    const std::size_t named = m_result ? m_result->studentColumns.size() : 0;
    return named == 0 ? 1 : static_cast<int>(named);
}

int CStudentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_result ? 0 : static_cast<int>(m_result->students.size());
}

int CStudentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : IdentityColumns() + 3;
}

int CStudentTableModel::MarginColumn() const {
    return IdentityColumns() + 2;
}

QVariant CStudentTableModel::data(const QModelIndex& index, int role) const {
    if (!m_result || !index.isValid())
        return {};
    const ClassStudentRow& row = m_result->students[static_cast<std::size_t>(index.row())];
    const int identity = IdentityColumns();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column == identity || column == identity + 2
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    const ClassStudentStability& firm = row.stability;
    if (column == identity + 2) {
        // The smallest move of one criterion weight that changes the band;
        // a grade that no move changes sorts after every other.
        if (role == kSortRole)
            return firm.hasMargin ? std::abs(firm.marginDelta) : 2.0;
        if (role == Qt::DisplayRole)
            return firm.hasMargin ? Text(FormatFixed(std::abs(firm.marginDelta), 4))
                                  : QString::fromUtf8("不会改变");
        if (role == Qt::ToolTipRole && firm.hasMargin)
            return QString::fromUtf8("%1 的权重改动 %2%3 后变为%4")
                .arg(QString::fromUtf8(kCriterionLabels[firm.marginWeight]),
                     firm.marginDelta > 0 ? QString("+") : QString(),
                     Text(FormatFixed(firm.marginDelta, 4)),
                     QString::fromUtf8(GradeBandsOf(m_result->stats.scheme)[firm.marginBand].word));
        return {};
    }
    // The total to two decimals, as the result page's grade shows it; its
    // every digit, as the graded sheet has it, on the pointer.
    if (role == Qt::ToolTipRole && column == identity && !row.excused)
        return Text(FormatNumber(row.total));
    if (role != Qt::DisplayRole && role != kSortRole)
        return {};
    if (column < identity) {
        if (m_result->studentColumns.empty())
            return role == kSortRole ? QVariant(static_cast<qulonglong>(row.line))
                                     : QVariant(QString::number(row.line));
        return Text(row.cells[static_cast<std::size_t>(column)]);
    }
    // An excused student has no total: 未评分 and the reason, sorted below
    // every graded one.
    if (row.excused) {
        if (role == kSortRole)
            return -std::numeric_limits<double>::infinity();
        return column == identity
                   ? QString()
                   : Text(std::string(kUngradedText) + "（" + m_result->reasons[row.reason] + "）");
    }
    // Total and grade sort by the total: the grade's band follows it.
    if (role == kSortRole)
        return row.total;
    if (column == identity)
        return Text(FormatFixed(row.total, 2));
    return Text(FormatGrade(row.total, m_result->stats.scheme));
}

QVariant CStudentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const int identity = IdentityColumns();
    if (section < identity) {
        if (!m_result || m_result->studentColumns.empty())
            return QString::fromUtf8("行");
        return Text(m_result->studentColumns[static_cast<std::size_t>(section)]);
    }
    return QString::fromUtf8(section == identity       ? "总分"
                             : section == identity + 1 ? "等级"
                                                       : "余量");
}
