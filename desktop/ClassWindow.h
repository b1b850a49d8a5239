// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window: a whole class graded in the window. The teacher takes
// the judgements of the pages or a judgements file, chooses (or drops) a
// score sheet and presses 评分; the grading core's one pass runs on a worker
// while a progress bar follows it, and the window then shows the summary,
// the students and the rows with errors, and saves the graded sheet and the
// report.
#pragma once

#include "desktop/ClassJob.h"

#include <QDialog>
#include <QFutureWatcher>

#include <functional>
#include <memory>

class CAhpModel;
class CBandChart;
class CErrorTableModel;
class CHistogramChart;
class CStudentTableModel;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;

class CClassWindow : public QDialog {
    Q_OBJECT
public:
    // `pages` holds the judgements of the pages (nullptr when the window is
    // opened on its own); they are used when all four pass.
    explicit CClassWindow(const CAhpModel* pages, QWidget* parent = nullptr);
    ~CClassWindow() override;

    // What the buttons do, callable as they are for a start from the
    // command line. False (after the window has said why) when the file
    // cannot be used.
    bool OpenJudgementsFile(const QString& path);
    void SetSheetFile(const QString& path);
    // Starts grading; false when the judgements or the sheet are missing.
    bool StartGrading();
    void CancelGrading();
    bool SaveGradedSheetTo(const QString& path);
    bool WriteReportTo(const QString& path);

    // The file a button asks for: the chooser by default. `save` asks for a
    // name to write, `suggested` is where the chooser starts.
    enum class FileRole { Judgements, Sheet, GradedSheet, Report };
    using FileChooser = std::function<QString(FileRole role, const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QFutureWatcher<std::shared_ptr<ClassJobResult>>& Watcher() { return m_watcher; }
    std::shared_ptr<const ClassJobResult> Result() const { return m_result; }
    bool IsGrading() const { return m_watcher.isRunning(); }

signals:
    // Grading ended: graded, cancelled or failed.
    void gradingEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildLayout();
    void UseJudgements(std::shared_ptr<const JudgementsSource> judgements, const QString& name);
    void OnChooseJudgements();
    void OnChooseSheet();
    void OnGradingEnded();
    void OnSave();
    void OnReport();
    void ClearResult();
    void ShowResult();
    void UpdateButtons();
    void ShowError(const QString& title, const QString& text);
    QString ChooseFile(FileRole role, const QString& suggested);
    void StopWorker();

    const CAhpModel* m_pages;
    std::shared_ptr<const JudgementsSource> m_judgements; // usable ones only
    QString m_sheetPath;
    std::shared_ptr<ClassJobResult> m_result;
    QFutureWatcher<std::shared_ptr<ClassJobResult>> m_watcher;
    FileChooser m_chooseFile;

    QLabel* m_judgementsLabel = nullptr;
    QLabel* m_judgementsProblem = nullptr;
    QPushButton* m_judgementsButton = nullptr;
    QLineEdit* m_sheetEdit = nullptr;
    QPushButton* m_sheetButton = nullptr;
    QPushButton* m_gradeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_figures = nullptr;
    CBandChart* m_bands = nullptr;
    CHistogramChart* m_histogram = nullptr;
    QTabWidget* m_tabs = nullptr;
    CStudentTableModel* m_studentModel = nullptr;
    CErrorTableModel* m_errorModel = nullptr;
    QSortFilterProxyModel* m_studentProxy = nullptr;
    QSortFilterProxyModel* m_errorProxy = nullptr;
    QTableView* m_studentTable = nullptr;
    QTableView* m_errorTable = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_reportButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
