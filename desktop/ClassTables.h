// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window's two tables, each a model over the rows the grading job
// kept (never a widget per cell), sorted through a QSortFilterProxyModel by
// the raw values under kSortRole.
#pragma once

#include "desktop/ClassJob.h"

#include <QAbstractTableModel>

#include <memory>

inline constexpr int kSortRole = Qt::UserRole + 1;

// The rows with errors: line, column, message.
class CErrorTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetResult(std::shared_ptr<const ClassJobResult> result);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const ClassJobResult> m_result;
};

// The graded students: the sheet's student columns (or the line when it has
// none), then total, grade and the grade's margin.
class CStudentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetResult(std::shared_ptr<const ClassJobResult> result);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int MarginColumn() const;

private:
    int IdentityColumns() const;

    std::shared_ptr<const ClassJobResult> m_result;
};
