// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassWindow.h"

#include "desktop/Accessible.h"
#include "desktop/ClassCharts.h"
#include "desktop/ClassTables.h"
#include "desktop/ClassWindowStart.h"
#include "desktop/Messages.h"

#include "grading/Output.h"

#include "engine/AhpModel.h"
#include "engine/NumberText.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A name beside the sheet: class.csv gives class.graded.csv and
// class.report.html.
QString BesideSheet(const QString& sheet, const char* suffix) {
    if (sheet.isEmpty())
        return QDir::homePath();
    const QFileInfo info(sheet);
    return info.dir().filePath(info.completeBaseName() + QString::fromUtf8(suffix));
}

QTableView* NewTable(QSortFilterProxyModel* proxy, const char* name, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setModel(proxy);
    // The sheet's own order until the teacher clicks a heading.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setAccessibleName(QString::fromUtf8(name));
    desktop::MakeTableKeyboardFriendly(table);
    return table;
}

} // namespace

CClassWindow::CClassWindow(const CAhpModel* pages, QWidget* parent)
    : QDialog(parent), m_pages(pages) {
    setWindowTitle(QString::fromUtf8("班级评分"));
    setAcceptDrops(true);
    setSizeGripEnabled(true);
    BuildLayout();
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, m_progress,
            &QProgressBar::setValue);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CClassWindow::OnGradingEnded);

    if (m_pages) {
        auto judgements = JudgementsFromPages(*m_pages);
        if (InconsistencyMessage(judgements->evaluation).empty())
            UseJudgements(std::move(judgements),
                          QString::fromUtf8("页面的判断（四页均通过一致性检验）"));
        else
            m_judgementsLabel->setText(
                QString::fromUtf8("页面的判断尚未全部通过一致性检验，请打开判断文件。"));
    }
    UpdateButtons();
}

CClassWindow::~CClassWindow() {
    StopWorker();
}

void CClassWindow::BuildLayout() {
    auto* top = new QVBoxLayout(this);

    auto* inputs = new QGridLayout;
    auto* judgementsCaption = new QLabel(QString::fromUtf8("判断："), this);
    m_judgementsLabel = new QLabel(QString::fromUtf8("未选择"), this);
    m_judgementsLabel->setWordWrap(true);
    m_judgementsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_judgementsLabel->setAccessibleName(QString::fromUtf8("判断"));
    desktop::ReadByText(m_judgementsLabel, QString::fromUtf8("判断"));
    m_judgementsButton = new QPushButton(QString::fromUtf8("打开判断文件…"), this);
    m_judgementsButton->setAccessibleName(QString::fromUtf8("打开判断文件"));
    m_judgementsProblem = new QLabel(this);
    m_judgementsProblem->setWordWrap(true);
    m_judgementsProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_judgementsProblem->setStyleSheet("color: #a00000;");
    m_judgementsProblem->setAccessibleName(QString::fromUtf8("判断的问题"));
    desktop::ReadByText(m_judgementsProblem, QString::fromUtf8("判断的问题"));
    m_judgementsProblem->hide();
    auto* sheetCaption = new QLabel(QString::fromUtf8("成绩表(&B)："), this);
    m_sheetEdit = new QLineEdit(this);
    m_sheetEdit->setReadOnly(true);
    m_sheetEdit->setPlaceholderText(QString::fromUtf8("选择成绩表（CSV），或把文件拖到这个窗口上"));
    m_sheetEdit->setAccessibleName(QString::fromUtf8("成绩表"));
    sheetCaption->setBuddy(m_sheetEdit);
    m_sheetButton = new QPushButton(QString::fromUtf8("选择成绩表…"), this);
    m_sheetButton->setAccessibleName(QString::fromUtf8("选择成绩表"));
    inputs->addWidget(judgementsCaption, 0, 0, Qt::AlignTop);
    inputs->addWidget(m_judgementsLabel, 0, 1);
    inputs->addWidget(m_judgementsButton, 0, 2, Qt::AlignTop);
    inputs->addWidget(m_judgementsProblem, 1, 1, 1, 2);
    inputs->addWidget(sheetCaption, 2, 0);
    inputs->addWidget(m_sheetEdit, 2, 1);
    inputs->addWidget(m_sheetButton, 2, 2);
    inputs->setColumnStretch(1, 1);
    top->addLayout(inputs);

    auto* run = new QHBoxLayout;
    m_gradeButton = new QPushButton(QString::fromUtf8("评分(&G)"), this);
    m_gradeButton->setAccessibleName(QString::fromUtf8("评分"));
    m_gradeButton->setDefault(true);
    m_cancelButton = new QPushButton(QString::fromUtf8("取消"), this);
    m_cancelButton->setAccessibleName(QString::fromUtf8("取消评分"));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QString::fromUtf8("%p%"));
    m_progress->setAccessibleName(QString::fromUtf8("评分进度"));
    run->addWidget(m_gradeButton);
    run->addWidget(m_cancelButton);
    run->addWidget(m_progress, 1);
    top->addLayout(run);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setAccessibleName(QString::fromUtf8("评分结果"));
    desktop::ReadByText(m_status, QString::fromUtf8("评分结果"));
    top->addWidget(m_status);

    auto* summary = new QGroupBox(QString::fromUtf8("概况"), this);
    auto* summaryLayout = new QHBoxLayout(summary);
    m_figures = new QLabel(summary);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_figures->setAccessibleName(QString::fromUtf8("统计"));
    desktop::ReadByText(m_figures, QString::fromUtf8("统计"));
    m_bands = new CBandChart(summary);
    m_histogram = new CHistogramChart(summary);
    summaryLayout->addWidget(m_figures);
    summaryLayout->addWidget(m_bands, 1);
    summaryLayout->addWidget(m_histogram, 2);
    top->addWidget(summary);

    m_tabs = new QTabWidget(this);
    m_tabs->setAccessibleName(QString::fromUtf8("表格"));
    m_studentModel = new CStudentTableModel(this);
    m_studentProxy = new QSortFilterProxyModel(this);
    m_studentProxy->setSourceModel(m_studentModel);
    m_studentProxy->setSortRole(kSortRole);
    m_studentTable = NewTable(m_studentProxy, "学生", m_tabs);
    m_errorModel = new CErrorTableModel(this);
    m_errorProxy = new QSortFilterProxyModel(this);
    m_errorProxy->setSourceModel(m_errorModel);
    m_errorProxy->setSortRole(kSortRole);
    m_errorTable = NewTable(m_errorProxy, "有误的行", m_tabs);
    m_tabs->addTab(m_studentTable, QString::fromUtf8("学生"));
    m_tabs->addTab(m_errorTable, QString::fromUtf8("有误的行"));
    top->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    m_saveButton = new QPushButton(QString::fromUtf8("保存评分表(&S)…"), this);
    m_saveButton->setAccessibleName(QString::fromUtf8("保存评分表"));
    m_reportButton = new QPushButton(QString::fromUtf8("生成报告(&R)…"), this);
    m_reportButton->setAccessibleName(QString::fromUtf8("生成报告"));
    m_closeButton = new QPushButton(QString::fromUtf8("关闭"), this);
    m_closeButton->setAccessibleName(QString::fromUtf8("关闭"));
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_reportButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    top->addLayout(buttons);

    connect(m_judgementsButton, &QPushButton::clicked, this, &CClassWindow::OnChooseJudgements);
    connect(m_sheetButton, &QPushButton::clicked, this, &CClassWindow::OnChooseSheet);
    connect(m_gradeButton, &QPushButton::clicked, this, [this] { StartGrading(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &CClassWindow::CancelGrading);
    connect(m_saveButton, &QPushButton::clicked, this, &CClassWindow::OnSave);
    connect(m_reportButton, &QPushButton::clicked, this, &CClassWindow::OnReport);
    connect(m_closeButton, &QPushButton::clicked, this, &CClassWindow::reject);

    ClearResult();
}

void CClassWindow::UseJudgements(std::shared_ptr<ClassJudgements> judgements, const QString& name) {
    m_judgements = std::move(judgements);
    m_judgementsLabel->setText(name);
    m_judgementsProblem->clear();
    m_judgementsProblem->hide();
}

bool CClassWindow::OpenJudgementsFile(const QString& path) {
    std::shared_ptr<ClassJudgements> judgements;
    try {
        judgements = JudgementsFromFile(Path(path));
    } catch (const CInputError& error) {
        ShowError(QString::fromUtf8("无法打开判断文件"), Text(InputErrorMessage(error)));
        return false;
    }
    ClearResult();
    const std::string problem = InconsistencyMessage(judgements->evaluation);
    if (!problem.empty()) {
        // The file stays named, with what keeps it from grading; the class
        // cannot be graded with it.
        m_judgements.reset();
        m_judgementsLabel->setText(QString::fromUtf8("判断文件 ") + QDir::toNativeSeparators(path));
        m_judgementsProblem->setText(Text(problem));
        m_judgementsProblem->show();
        UpdateButtons();
        desktop::Announce(this, m_judgementsProblem->text());
        return false;
    }
    UseJudgements(std::move(judgements),
                  QString::fromUtf8("判断文件 ") + QDir::toNativeSeparators(path));
    UpdateButtons();
    desktop::Announce(this, m_judgementsLabel->text());
    return true;
}

void CClassWindow::SetSheetFile(const QString& path) {
    ClearResult();
    m_sheetPath = path;
    m_sheetEdit->setText(QDir::toNativeSeparators(path));
    UpdateButtons();
}

bool CClassWindow::StartGrading() {
    if (!m_judgements || m_sheetPath.isEmpty() || IsGrading())
        return false;
    ClearResult();
    ClassJobInput input;
    input.judgements = m_judgements;
    input.sheetPath = Path(m_sheetPath);
    input.program = "ostrel " OSTREL_VERSION;
    input.tempFolder = Path(QDir::tempPath());
    m_status->setText(QString::fromUtf8("正在评分…"));
    m_watcher.setFuture(
        QtConcurrent::run([input](ClassJobPromise& promise) { RunClassJob(promise, input); }));
    UpdateButtons();
    return true;
}

void CClassWindow::CancelGrading() {
    if (IsGrading())
        m_watcher.cancel();
}

void CClassWindow::StopWorker() {
    if (m_watcher.isRunning()) {
        m_watcher.cancel();
        m_watcher.waitForFinished();
    }
}

void CClassWindow::OnGradingEnded() {
    const QFuture<std::shared_ptr<ClassJobResult>> future = m_watcher.future();
    std::shared_ptr<ClassJobResult> result;
    if (!future.isCanceled() && future.resultCount() > 0)
        result = future.result();
    if (!result || result->outcome == ClassJobResult::Outcome::Cancelled) {
        m_status->setText(QString::fromUtf8("评分已取消，什么也没有写入。"));
        m_progress->setValue(0);
    } else if (result->outcome == ClassJobResult::Outcome::Failed) {
        m_status->setText(QString::fromUtf8("无法评分：") + Text(result->failure));
        m_progress->setValue(0);
    } else {
        m_result = std::move(result);
        ShowResult();
    }
    UpdateButtons();
    desktop::Announce(this, m_status->text());
    emit gradingEnded();
}

void CClassWindow::ClearResult() {
    m_result.reset();
    m_studentModel->SetResult(nullptr);
    m_errorModel->SetResult(nullptr);
    m_bands->SetCounts({});
    m_histogram->SetHistogram({});
    m_figures->setText(
        QString::fromUtf8("已评分：—\n有误的行：—\n平均分：—\n中位数：—\n最低分：—\n最高分：—"));
    m_tabs->setTabText(0, QString::fromUtf8("学生"));
    m_tabs->setTabText(1, QString::fromUtf8("有误的行"));
    m_status->clear();
    m_progress->setValue(0);
}

void CClassWindow::ShowResult() {
    const ClassJobResult& r = *m_result;
    const ClassStats& stats = r.stats;
    const auto figure = [&](double value) {
        return stats.graded > 0 ? Text(FormatFixed(value, 2)) : QString::fromUtf8("—");
    };
    m_figures->setText(
        QString::fromUtf8(
            "已评分：%1 人\n有误的行：%2\n平均分：%3\n中位数：%4\n最低分：%5\n最高分：%6")
            .arg(stats.graded)
            .arg(stats.bad)
            .arg(figure(r.mean), figure(r.median), figure(r.smallest), figure(r.largest)));
    m_bands->SetCounts(stats.bands);
    m_histogram->SetHistogram(r.histogram);
    m_studentModel->SetResult(m_result);
    m_errorModel->SetResult(m_result);
    m_tabs->setTabText(0, QString::fromUtf8("学生（%1）").arg(stats.graded));
    m_tabs->setTabText(1, QString::fromUtf8("有误的行（%1）").arg(stats.bad));
    QString status = QString::fromUtf8("已评分 %1 名学生").arg(stats.graded);
    if (stats.bad > 0)
        status +=
            QString::fromUtf8("；%1 行有误，评分表中这些行的 error 列写明了原因").arg(stats.bad);
    status += QString::fromUtf8("。");
    if (r.students.size() < stats.graded)
        status +=
            QString::fromUtf8("表中列出前 %1 名学生，全部成绩见评分表。").arg(r.students.size());
    if (r.errors.size() < r.errorCount)
        status += QString::fromUtf8("表中列出前 %1 条错误，共 %2 条。")
                      .arg(r.errors.size())
                      .arg(r.errorCount);
    m_status->setText(status);
    m_progress->setValue(kProgressSteps);
    if (stats.graded == 0 && stats.bad > 0)
        m_tabs->setCurrentIndex(1);
}

void CClassWindow::UpdateButtons() {
    const bool grading = IsGrading();
    m_judgementsButton->setEnabled(!grading);
    m_sheetButton->setEnabled(!grading);
    m_gradeButton->setEnabled(!grading && m_judgements && !m_sheetPath.isEmpty());
    m_cancelButton->setEnabled(grading);
    m_saveButton->setEnabled(!grading && m_result != nullptr);
    m_reportButton->setEnabled(!grading && m_result != nullptr);
    setAcceptDrops(!grading);
}

void CClassWindow::ShowError(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, this);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8("确定"));
    box.exec();
}

QString CClassWindow::ChooseFile(FileRole role, const QString& suggested) {
    if (m_chooseFile)
        return m_chooseFile(role, suggested);
    QFileDialog dialog(this);
    // The toolkit's own chooser where there is no desktop to ask (the
    // offscreen platform of the tests): the same dialog a test can drive.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool save = role == FileRole::GradedSheet || role == FileRole::Report;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    switch (role) {
    case FileRole::Judgements:
        dialog.setWindowTitle(QString::fromUtf8("打开判断文件"));
        dialog.setNameFilters(
            {QString::fromUtf8("判断文件 (*.json)"), QString::fromUtf8("所有文件 (*)")});
        break;
    case FileRole::Sheet:
        dialog.setWindowTitle(QString::fromUtf8("选择成绩表"));
        dialog.setNameFilters(
            {QString::fromUtf8("成绩表 (*.csv)"), QString::fromUtf8("所有文件 (*)")});
        break;
    case FileRole::GradedSheet:
        dialog.setWindowTitle(QString::fromUtf8("保存评分表"));
        dialog.setNameFilters(
            {QString::fromUtf8("评分表 (*.csv)"), QString::fromUtf8("所有文件 (*)")});
        dialog.setDefaultSuffix("csv");
        break;
    case FileRole::Report:
        dialog.setWindowTitle(QString::fromUtf8("生成报告"));
        dialog.setNameFilters(
            {QString::fromUtf8("网页 (*.html)"), QString::fromUtf8("所有文件 (*)")});
        dialog.setDefaultSuffix("html");
        break;
    }
    const QFileInfo start(suggested);
    if (start.isDir()) {
        dialog.setDirectory(suggested);
    } else {
        dialog.setDirectory(start.absolutePath());
        if (save)
            dialog.selectFile(start.fileName());
    }
    const int answer = dialog.exec();
    desktop::GiveBackAfterChooser(this);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void CClassWindow::OnChooseJudgements() {
    const QString path = ChooseFile(FileRole::Judgements,
                                    m_sheetPath.isEmpty() ? QDir::homePath()
                                                          : QFileInfo(m_sheetPath).absolutePath());
    if (!path.isEmpty())
        OpenJudgementsFile(path);
}

void CClassWindow::OnChooseSheet() {
    const QString path =
        ChooseFile(FileRole::Sheet, m_sheetPath.isEmpty() ? QDir::homePath()
                                                          : QFileInfo(m_sheetPath).absolutePath());
    if (!path.isEmpty())
        SetSheetFile(path);
}

bool CClassWindow::SaveGradedSheetTo(const QString& path) {
    if (!m_result || !m_result->gradedSheet)
        return false;
    try {
        m_result->gradedSheet->SaveAs(Path(path));
    } catch (const CInputError& error) {
        ShowError(QString::fromUtf8("无法保存评分表"),
                  Text(InputErrorMessage(error)) + QString::fromUtf8("\n原有的文件没有改动。"));
        return false;
    }
    m_status->setText(QString::fromUtf8("评分表已保存到 ") + QDir::toNativeSeparators(path) +
                      QString::fromUtf8("。"));
    desktop::Announce(this, m_status->text());
    return true;
}

bool CClassWindow::WriteReportTo(const QString& path) {
    if (!m_result)
        return false;
    try {
        COutputFile file(Path(path));
        file.Commit(WriteAll(file.Fd(), m_result->reportPage));
    } catch (const CInputError& error) {
        ShowError(QString::fromUtf8("无法生成报告"),
                  Text(InputErrorMessage(error)) + QString::fromUtf8("\n原有的文件没有改动。"));
        return false;
    }
    m_status->setText(QString::fromUtf8("报告已写入 ") + QDir::toNativeSeparators(path) +
                      QString::fromUtf8("。"));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        m_status->setText(m_status->text() +
                          QString::fromUtf8("没有找到可以打开它的浏览器，请自行打开。"));
    desktop::Announce(this, m_status->text());
    return true;
}

void CClassWindow::OnSave() {
    const QString path = ChooseFile(FileRole::GradedSheet, BesideSheet(m_sheetPath, ".graded.csv"));
    if (!path.isEmpty())
        SaveGradedSheetTo(path);
}

void CClassWindow::OnReport() {
    const QString path = ChooseFile(FileRole::Report, BesideSheet(m_sheetPath, ".report.html"));
    if (!path.isEmpty())
        WriteReportTo(path);
}

void CClassWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!IsGrading() && urls.size() == 1 && urls.front().isLocalFile())
        event->acceptProposedAction();
}

void CClassWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (IsGrading() || urls.size() != 1 || !urls.front().isLocalFile())
        return;
    SetSheetFile(urls.front().toLocalFile());
    event->acceptProposedAction();
}

void CClassWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus on the next thing to do: 评分 once it can be pressed, so
    // that Enter grades, else the file still missing.
    if (m_gradeButton->isEnabled())
        m_gradeButton->setFocus();
    else if (!m_judgements)
        m_judgementsButton->setFocus();
    else
        m_sheetButton->setFocus();
}

void CClassWindow::closeEvent(QCloseEvent* event) {
    StopWorker();
    QDialog::closeEvent(event);
}

void CClassWindow::reject() {
    StopWorker();
    QDialog::reject();
}

void RunClassWindow(QWidget* owner, const ClassWindowStart& start) {
    CClassWindow window(start.pages, owner);
    window.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!start.judgementsFile.empty())
        window.OpenJudgementsFile(QFile::decodeName(start.judgementsFile.c_str()));
    if (!start.sheetFile.empty())
        window.SetSheetFile(
            QFileInfo(QFile::decodeName(start.sheetFile.c_str())).absoluteFilePath());
    // Large enough for the summary and a dozen rows; the teacher may resize it.
    window.resize(window.sizeHint().expandedTo(QSize(900, 680)));
    window.exec();
}
