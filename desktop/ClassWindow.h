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

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CAhpModel;
class CBandChart;
class CErrorTableModel;
class CHistogramChart;
class CIntervalChart;
class CMarginChart;
class QGroupBox;
class CStudentTableModel;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTableWidget;
struct ClassWindowStart;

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
    // A teaching team: the judgements of these files (one or more) in place
    // of those the window had, each member weighing `weights[i]` (empty:
    // equal); more added to them; one taken out; a member's weight set.
    // True when the class can be graded with the result; a file that does
    // not read is said in a box and leaves the list as it was.
    bool SetJudgementsFiles(const QStringList& paths, const std::vector<double>& weights = {});
    bool AddJudgementsFiles(const QStringList& paths);
    void RemoveMember(int index);
    bool SetMemberWeight(int index, double weight);
    // The team's combined judgements, as ostrel-cli combine writes them.
    bool SaveTeamJudgementsTo(const QString& path);
    void SetSheetFile(const QString& path);
    // Starts grading; false when the judgements or the sheet are missing.
    bool StartGrading();
    void CancelGrading();
    // The graded sheet as ostrel-cli grade writes it for that name: an
    // Excel workbook for a name ending in .xlsx, else CSV.
    bool SaveGradedSheetTo(const QString& path);
    bool WriteReportTo(const QString& path);

    // The file a button asks for: the chooser by default. `save` asks for a
    // name to write, `suggested` is where the chooser starts.
    enum class FileRole { Judgements, Sheet, GradedSheet, Report, TeamJudgements };
    using FileChooser = std::function<QString(FileRole role, const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // The judgements files 打开判断文件… and 添加… ask for, several at once;
    // by default the file chooser's one answer, else the chooser itself.
    using FilesChooser = std::function<QStringList(FileRole role, const QString& suggested)>;
    void SetFilesChooser(FilesChooser chooser) { m_chooseFiles = std::move(chooser); }

    QFutureWatcher<std::shared_ptr<ClassJobResult>>& Watcher() { return m_watcher; }
    // The sheet options the window grades with (its scheme, full marks).
    SheetOptions GradingOptions() const;
    std::shared_ptr<const ClassJobResult> Result() const { return m_result; }
    bool IsGrading() const { return m_watcher.isRunning(); }

    // Sized for the summary and a dozen rows, within the screen it opens on
    // (never larger than its available area) at any scale.
    void FitToScreen();

signals:
    // Grading ended: graded, cancelled or failed.
    void gradingEnded();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    friend void RunClassWindow(QWidget* owner, const ClassWindowStart& start);

    void BuildLayout();
    void UseJudgements(std::shared_ptr<const JudgementsSource> judgements, const QString& name);
    bool UpdateTeam();
    void ShowTeam();
    void OnTeamWeightEdited(int row, int column);
    bool ReadableJudgements(const QString& path);
    void OnAddJudgements();
    void OnSaveTeam();
    QStringList ChooseFiles(FileRole role, const QString& suggested);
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
    void ShowSelectedStudent();
    void UpdateColours();

    const CAhpModel* m_pages;
    std::shared_ptr<const JudgementsSource> m_judgements; // usable ones only
    // The files of the judgements list, each with its weight (none: equal);
    // empty for the pages' judgements.
    struct Member {
        QString path;
        std::optional<double> weight;
    };
    std::vector<Member> m_members;
    std::shared_ptr<const JudgementsSource> m_team; // the list's, usable or not
    QString m_sheetPath;
    std::shared_ptr<ClassJobResult> m_result;
    ClassJobInput m_gradedInput; // what m_result was graded from
    QFutureWatcher<std::shared_ptr<ClassJobResult>> m_watcher;
    FileChooser m_chooseFile;
    FilesChooser m_chooseFiles;

    QLabel* m_judgementsLabel = nullptr;
    QLabel* m_judgementsProblem = nullptr;
    QPushButton* m_judgementsButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_saveTeamButton = nullptr;
    QTableWidget* m_teamTable = nullptr;
    QLineEdit* m_sheetEdit = nullptr;
    QPushButton* m_sheetButton = nullptr;
    // The columns the teacher picked for measures the header names
    // otherwise, and the box that lets them pick.
    void ShowColumnChooser(const ClassJobResult& failed);
    std::vector<ColumnMapping> m_columns;
    std::size_t m_headerRow = 0; // 0: found by the search
    bool m_columnsRecalled = false;
    QGroupBox* m_columnBox = nullptr;
    std::vector<std::pair<std::size_t, QComboBox*>> m_columnChoices;
    std::vector<std::string> m_chooserHeader;
    QComboBox* m_schemeBox = nullptr;
    QLineEdit* m_fullMarksEdit = nullptr;
    QLabel* m_scaleWarning = nullptr;
    QPushButton* m_regradeButton = nullptr;
    QPushButton* m_gradeButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_figures = nullptr;
    CBandChart* m_bands = nullptr;
    CHistogramChart* m_histogram = nullptr;
    QLabel* m_stability = nullptr;
    CMarginChart* m_margins = nullptr;
    QGroupBox* m_studentPanel = nullptr;
    QLabel* m_studentFirmness = nullptr;
    CIntervalChart* m_intervals = nullptr;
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
