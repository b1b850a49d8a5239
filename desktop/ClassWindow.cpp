// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassWindow.h"

#include "desktop/Accessible.h"
#include "desktop/ClassCharts.h"
#include "desktop/ClassTables.h"
#include "desktop/ClassWindowStart.h"
#include "grading/ColumnMemory.h"
#include "grading/Messages.h"

#include "grading/Judgements.h"
#include "grading/Output.h"
#include "grading/SheetOptions.h"
#include "grading/Team.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "engine/NumberText.h"
#include "engine/Score.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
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
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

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

// Lines of text each about a third taller than the font's line height,
// whatever the font's own leading: some CJK fonts have next to none.
QString SpacedLines(const QStringList& lines) {
    QString html = QStringLiteral("<div style=\"line-height: 135%;\">");
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            html += QStringLiteral("<br>");
        html += lines[i].toHtmlEscaped();
    }
    return html + QStringLiteral("</div>");
}

QString Fixed(double value, int decimals) {
    return QString::fromStdString(FormatFixed(value, decimals));
}

// What the scroll area holds: as tall as the area while that is enough, and
// scrolled only when the area is below its minimum. (Its wrapped labels would
// otherwise ask for their preferred height at every width.)
class CScrollBody : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return false; }
};

// A team's consensus at a node, as the report shows it: the value and its
// word.
QString ConsensusText(double consensus) {
    return Fixed(consensus, 3) + ' ' +
           QString::fromUtf8(kConsensusWords[ConsensusLevel(consensus)].chinese);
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

// The class window's face. Its tables and summary lines are not laid out in
// dialog units, so they need not keep the pages' Song face, whose serifs
// crowd them: a sans CJK face when one is installed (the package recommends
// Noto Sans CJK, or the smaller WenQuanYi Micro Hei), at the pages' size;
// without one, the pages' own.
QFont ClassWindowFont(QFont font) {
    for (const char* family : {"Noto Sans CJK SC", "WenQuanYi Micro Hei"}) {
        if (QFontDatabase::hasFamily(QString::fromLatin1(family))) {
            font.setFamilies({QString::fromLatin1(family)});
            break;
        }
    }
    return font;
}

} // namespace

CClassWindow::CClassWindow(const CAhpModel* pages, QWidget* parent)
    : QDialog(parent), m_pages(pages) {
    setWindowTitle(QString::fromUtf8("班级评分"));
    setFont(ClassWindowFont(font()));
    setAcceptDrops(true);
    setSizeGripEnabled(true);
    BuildLayout();
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, m_progress,
            &QProgressBar::setValue);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &CClassWindow::OnGradingEnded);

    UpdateTeam();
}

CClassWindow::~CClassWindow() {
    StopWorker();
}

void CClassWindow::BuildLayout() {
    // Everything but the row of buttons scrolls when the screen is too small
    // for it, so that the window fits any screen and its buttons stay in view.
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new CScrollBody(scroll);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* top = new QVBoxLayout(body);
    top->setContentsMargins(0, 0, 0, 0);

    auto* inputs = new QGridLayout;
    auto* judgementsCaption = new QLabel(QString::fromUtf8("判断："), this);
    m_judgementsLabel = new QLabel(QString::fromUtf8("未选择"), this);
    m_judgementsLabel->setWordWrap(true);
    m_judgementsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_judgementsLabel->setAccessibleName(QString::fromUtf8("判断"));
    desktop::ReadByText(m_judgementsLabel, QString::fromUtf8("判断"));
    m_judgementsButton = new QPushButton(QString::fromUtf8("打开判断文件(&J)…"), this);
    m_judgementsButton->setAccessibleName(QString::fromUtf8("打开判断文件"));
    m_judgementsProblem = new QLabel(this);
    m_judgementsProblem->setWordWrap(true);
    m_judgementsProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_judgementsProblem->setAccessibleName(QString::fromUtf8("判断的问题"));
    desktop::ReadByText(m_judgementsProblem, QString::fromUtf8("判断的问题"));
    m_judgementsProblem->hide();
    auto* sheetCaption = new QLabel(QString::fromUtf8("成绩表(&B)："), this);
    m_sheetEdit = new QLineEdit(this);
    m_sheetEdit->setReadOnly(true);
    m_sheetEdit->setPlaceholderText(
        QString::fromUtf8("选择成绩表（CSV、Excel 或 ODS），或把文件拖到这个窗口上"));
    m_sheetEdit->setAccessibleName(QString::fromUtf8("成绩表"));
    sheetCaption->setBuddy(m_sheetEdit);
    m_sheetButton = new QPushButton(QString::fromUtf8("选择成绩表…"), this);
    m_sheetButton->setAccessibleName(QString::fromUtf8("选择成绩表"));
    inputs->addWidget(judgementsCaption, 0, 0, Qt::AlignTop);
    // The judgements: one file, the pages', or a teaching team's files.
    m_addButton = new QPushButton(QString::fromUtf8("添加(&A)…"), this);
    m_addButton->setAccessibleName(QString::fromUtf8("添加判断文件"));
    m_removeButton = new QPushButton(QString::fromUtf8("移除(&D)"), this);
    m_removeButton->setAccessibleName(QString::fromUtf8("移除判断文件"));
    m_saveTeamButton = new QPushButton(QString::fromUtf8("保存团队判断(&T)…"), this);
    m_saveTeamButton->setAccessibleName(QString::fromUtf8("保存团队判断"));
    auto* judgementsRow = new QHBoxLayout;
    judgementsRow->addWidget(m_judgementsLabel, 1);
    judgementsRow->addWidget(m_addButton, 0, Qt::AlignTop);
    judgementsRow->addWidget(m_removeButton, 0, Qt::AlignTop);
    judgementsRow->addWidget(m_saveTeamButton, 0, Qt::AlignTop);
    m_teamTable = new QTableWidget(0, 2 + static_cast<int>(kNodes.size()), this);
    QStringList heads = {QString::fromUtf8("成员"), QString::fromUtf8("权重")};
    for (const NodeInfo& node : kNodes)
        heads << Text(NodeLabel(node.node)) + QStringLiteral(" CR");
    m_teamTable->setHorizontalHeaderLabels(heads);
    m_teamTable->verticalHeader()->hide();
    m_teamTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_teamTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_teamTable->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed);
    m_teamTable->verticalHeader()->setDefaultSectionSize(m_teamTable->fontMetrics().height() * 4 /
                                                         3);
    m_teamTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_teamTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_teamTable->setAccessibleName(QString::fromUtf8("教学团队"));
    m_teamTable->hide();
    inputs->addLayout(judgementsRow, 0, 1);
    inputs->addWidget(m_judgementsButton, 0, 2, Qt::AlignTop);
    inputs->addWidget(m_teamTable, 1, 1, 1, 2);
    inputs->addWidget(m_judgementsProblem, 2, 1, 1, 2);
    inputs->addWidget(sheetCaption, 3, 0);
    inputs->addWidget(m_sheetEdit, 3, 1);
    inputs->addWidget(m_sheetButton, 3, 2);
    // The grades: 四档 as the pages grade, or 百分制 with the full marks
    // every measure is out of (empty: 100).
    auto* schemeCaption = new QLabel(QString::fromUtf8("等级(&D)："), this);
    m_schemeBox = new QComboBox(this);
    m_schemeBox->addItem(QString::fromUtf8("四档（2/4/6）"));
    m_schemeBox->addItem(QString::fromUtf8("百分制（60/70/80/90）"));
    m_schemeBox->setAccessibleName(QString::fromUtf8("等级方案"));
    schemeCaption->setBuddy(m_schemeBox);
    auto* fullMarksCaption = new QLabel(QString::fromUtf8("满分(&M)："), this);
    m_fullMarksEdit = new QLineEdit(this);
    m_fullMarksEdit->setPlaceholderText(QString::fromUtf8("100，或 作业成绩=20 考试成绩=50 …"));
    m_fullMarksEdit->setAccessibleName(QString::fromUtf8("满分"));
    fullMarksCaption->setBuddy(m_fullMarksEdit);
    auto* scheme = new QHBoxLayout;
    scheme->addWidget(m_schemeBox);
    scheme->addWidget(fullMarksCaption);
    scheme->addWidget(m_fullMarksEdit, 1);
    inputs->addWidget(schemeCaption, 4, 0);
    inputs->addLayout(scheme, 4, 1, 1, 2);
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

    // A four-band class whose totals look like 百分制, said with what
    // grades it on 60/70/80/90.
    auto* warning = new QHBoxLayout;
    m_scaleWarning = new QLabel(this);
    m_scaleWarning->setWordWrap(true);
    m_scaleWarning->setStyleSheet("color: #8a1c00;");
    m_scaleWarning->setAccessibleName(QString::fromUtf8("分数范围提示"));
    m_regradeButton = new QPushButton(QString::fromUtf8("按百分制重新评分(&P)"), this);
    m_regradeButton->setAccessibleName(QString::fromUtf8("按百分制重新评分"));
    warning->addWidget(m_scaleWarning, 1);
    warning->addWidget(m_regradeButton);
    top->addLayout(warning);
    m_scaleWarning->hide();
    m_regradeButton->hide();

    // Measures the header names otherwise: their columns picked here.
    m_columnBox = new QGroupBox(QString::fromUtf8("选择各措施所在的列"), this);
    m_columnBox->setAccessibleName(QString::fromUtf8("选择各措施所在的列"));
    top->addWidget(m_columnBox);
    m_columnBox->hide();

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

    auto* firmness = new QGroupBox(QString::fromUtf8("成绩稳定性"), this);
    auto* firmnessLayout = new QHBoxLayout(firmness);
    m_stability = new QLabel(firmness);
    m_stability->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stability->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stability->setAccessibleName(QString::fromUtf8("成绩稳定性"));
    m_margins = new CMarginChart(firmness);
    firmnessLayout->addWidget(m_stability);
    firmnessLayout->addWidget(m_margins, 1);
    top->addWidget(firmness);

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

    // Beside the tables, how firm the selected student's grade is.
    m_studentPanel = new QGroupBox(QString::fromUtf8("所选学生"), this);
    auto* panelLayout = new QVBoxLayout(m_studentPanel);
    m_studentFirmness = new QLabel(m_studentPanel);
    m_studentFirmness->setWordWrap(true);
    m_studentFirmness->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_studentFirmness->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_studentFirmness->setAccessibleName(QString::fromUtf8("所选学生的稳定性"));
    m_intervals = new CIntervalChart(m_studentPanel);
    panelLayout->addWidget(m_studentFirmness);
    panelLayout->addWidget(m_intervals);
    panelLayout->addStretch(1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(m_tabs);
    split->addWidget(m_studentPanel);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    top->addWidget(split, 1);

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
    outer->addLayout(buttons);

    connect(m_studentTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CClassWindow::ShowSelectedStudent);
    connect(m_judgementsButton, &QPushButton::clicked, this, &CClassWindow::OnChooseJudgements);
    connect(m_addButton, &QPushButton::clicked, this, &CClassWindow::OnAddJudgements);
    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        const int row = m_teamTable->isVisible() ? m_teamTable->currentRow()
                                                 : static_cast<int>(m_members.size()) - 1;
        RemoveMember(row);
    });
    connect(m_saveTeamButton, &QPushButton::clicked, this, &CClassWindow::OnSaveTeam);
    connect(m_teamTable, &QTableWidget::cellChanged, this, &CClassWindow::OnTeamWeightEdited);
    connect(m_sheetButton, &QPushButton::clicked, this, &CClassWindow::OnChooseSheet);
    connect(m_gradeButton, &QPushButton::clicked, this, [this] { StartGrading(); });
    connect(m_regradeButton, &QPushButton::clicked, this, [this] {
        m_schemeBox->setCurrentIndex(1);
        StartGrading();
    });
    connect(m_schemeBox, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &CClassWindow::CancelGrading);
    connect(m_saveButton, &QPushButton::clicked, this, &CClassWindow::OnSave);
    connect(m_reportButton, &QPushButton::clicked, this, &CClassWindow::OnReport);
    connect(m_closeButton, &QPushButton::clicked, this, &CClassWindow::reject);

    ClearResult();
    UpdateColours();
}

void CClassWindow::UpdateColours() {
    QPalette problem = m_judgementsProblem->palette();
    problem.setColor(QPalette::WindowText, ProblemTextColour(palette()));
    m_judgementsProblem->setPalette(problem);
}

void CClassWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_judgementsProblem)
        UpdateColours();
}

void CClassWindow::UseJudgements(std::shared_ptr<const JudgementsSource> judgements,
                                 const QString& name) {
    m_judgements = std::move(judgements);
    m_judgementsLabel->setText(name);
    m_judgementsProblem->clear();
    m_judgementsProblem->hide();
}

bool CClassWindow::OpenJudgementsFile(const QString& path) {
    return SetJudgementsFiles({path});
}

// A file that reads as judgements; else a box that says why.
bool CClassWindow::ReadableJudgements(const QString& path) {
    try {
        JudgementsRequest request;
        request.files = {Path(path)};
        ReadJudgementsSource(request);
        return true;
    } catch (const CInputError& error) {
        ShowError(QString::fromUtf8("无法打开判断文件"), Text(InputErrorMessage(error)));
        return false;
    }
}

bool CClassWindow::SetJudgementsFiles(const QStringList& paths,
                                      const std::vector<double>& weights) {
    for (const QString& path : paths)
        if (!ReadableJudgements(path))
            return false;
    m_members.clear();
    for (int i = 0; i < paths.size(); ++i)
        m_members.push_back({paths[i], static_cast<std::size_t>(i) < weights.size()
                                           ? std::optional<double>(weights[i])
                                           : std::nullopt});
    return UpdateTeam();
}

bool CClassWindow::AddJudgementsFiles(const QStringList& paths) {
    for (const QString& path : paths)
        if (!ReadableJudgements(path))
            return false;
    for (const QString& path : paths)
        m_members.push_back({path, std::nullopt});
    return UpdateTeam();
}

void CClassWindow::RemoveMember(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size())
        return;
    m_members.erase(m_members.begin() + index);
    UpdateTeam();
}

bool CClassWindow::SetMemberWeight(int index, double weight) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_members.size() ||
        !std::isfinite(weight) || weight <= 0)
        return false;
    m_members[static_cast<std::size_t>(index)].weight = weight;
    return UpdateTeam();
}

// The list read and evaluated again: one file, or a team graded with the
// group's combined judgements (each member's failing alone is only marked).
bool CClassWindow::UpdateTeam() {
    ClearResult();
    m_judgements.reset();
    m_team.reset();
    m_judgementsProblem->clear();
    m_judgementsProblem->hide();
    if (m_members.empty()) {
        std::shared_ptr<const JudgementsSource> pages;
        if (m_pages)
            pages = std::make_shared<const JudgementsSource>(JudgementsSourceOfPages(*m_pages));
        if (pages && InconsistencyMessage(pages->evaluation).empty())
            UseJudgements(std::move(pages),
                          QString::fromUtf8("页面的判断（四页均通过一致性检验）"));
        else
            m_judgementsLabel->setText(
                m_pages ? QString::fromUtf8("页面的判断尚未全部通过一致性检验，请打开判断文件。")
                        : QString::fromUtf8("未选择"));
        ShowTeam();
        UpdateButtons();
        return m_judgements != nullptr;
    }
    JudgementsRequest request;
    for (const Member& member : m_members)
        request.files.push_back(Path(member.path));
    const bool weighted = std::any_of(m_members.begin(), m_members.end(),
                                      [](const Member& m) { return m.weight.has_value(); });
    if (weighted)
        for (const Member& member : m_members)
            request.teamWeights.push_back(member.weight.value_or(1.0));
    request.command = "class window";
    try {
        m_team = std::make_shared<const JudgementsSource>(ReadJudgementsSource(request));
    } catch (const CInputError& error) {
        // A file changed or went since it was added.
        m_judgementsLabel->setText(QString::fromUtf8("判断文件"));
        m_judgementsProblem->setText(Text(InputErrorMessage(error)));
        m_judgementsProblem->show();
        ShowTeam();
        UpdateButtons();
        desktop::Announce(this, m_judgementsProblem->text());
        return false;
    }
    const QString name =
        m_members.size() == 1
            ? QString::fromUtf8("判断文件 ") + QDir::toNativeSeparators(m_members.front().path)
            : QString::fromUtf8("教学团队 %1 人，按团队的判断（各成员逐格加权几何平均）评分")
                  .arg(m_members.size());
    const std::string problem = InconsistencyMessage(m_team->evaluation);
    if (problem.empty()) {
        UseJudgements(m_team, name);
    } else {
        // The list stays, with what keeps it from grading.
        m_judgementsLabel->setText(name);
        m_judgementsProblem->setText(
            (m_team->IsTeam() ? QString::fromUtf8("团队的判断：") : QString()) + Text(problem));
        m_judgementsProblem->show();
    }
    ShowTeam();
    UpdateButtons();
    desktop::Announce(this,
                      problem.empty() ? m_judgementsLabel->text() : m_judgementsProblem->text());
    return m_judgements != nullptr;
}

// The team's table: each member with its weight and its CR at every node
// (✗ where it fails), then the group's CR and the consensus per node.
void CClassWindow::ShowTeam() {
    const bool team = m_team && m_team->IsTeam();
    m_teamTable->setVisible(team);
    m_teamTable->blockSignals(true);
    m_teamTable->clearContents();
    if (!team) {
        m_teamTable->setRowCount(0);
        m_teamTable->blockSignals(false);
        return;
    }
    const TeamEvaluation& evaluation = *m_team->team;
    const int members = static_cast<int>(evaluation.members.size());
    m_teamTable->setRowCount(members + 2);
    const auto cell = [this](int row, int column, const QString& text, bool editable = false) {
        auto* item = new QTableWidgetItem(text);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (column > 0)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_teamTable->setItem(row, column, item);
        return item;
    };
    const auto crCells = [&](int row, const Evaluation& nodes) {
        for (std::size_t n = 0; n < nodes.nodes.size(); ++n) {
            const NodeResult& node = nodes.nodes[n];
            const bool ok = node.result == AHP_OK;
            QTableWidgetItem* item =
                cell(row, static_cast<int>(n) + 2,
                     Fixed(node.detail.cr, 4) + (ok ? QString() : QString::fromUtf8(" ✗")));
            item->setToolTip(Text(FormatNumber(node.detail.cr)));
        }
    };
    for (int i = 0; i < members; ++i) {
        const std::string& own = m_team->members[static_cast<std::size_t>(i)].name;
        const QString name = own.empty()
                                 ? QFileInfo(m_members[static_cast<std::size_t>(i)].path).fileName()
                                 : Text(own);
        cell(i, 0, name)
            ->setToolTip(QDir::toNativeSeparators(m_members[static_cast<std::size_t>(i)].path));
        cell(i, 1, Fixed(evaluation.weights[static_cast<std::size_t>(i)], 4), true)
            ->setToolTip(QString::fromUtf8("双击修改权重（各成员的权重按比例归一）"));
        crCells(i, evaluation.members[static_cast<std::size_t>(i)]);
    }
    cell(members, 0, QString::fromUtf8("团队"));
    cell(members, 1, QStringLiteral("1"));
    crCells(members, evaluation.group);
    cell(members + 1, 0, QString::fromUtf8("一致程度"));
    cell(members + 1, 1, QString());
    for (std::size_t n = 0; n < evaluation.consensus.size(); ++n)
        cell(members + 1, static_cast<int>(n) + 2, ConsensusText(evaluation.consensus[n]))
            ->setToolTip(Text(FormatNumber(evaluation.consensus[n])));
    m_teamTable->resizeColumnsToContents();
    int height = m_teamTable->horizontalHeader()->height() + 2 * m_teamTable->frameWidth();
    for (int r = 0; r < m_teamTable->rowCount(); ++r)
        height += m_teamTable->rowHeight(r);
    m_teamTable->setFixedHeight(height);
    m_teamTable->blockSignals(false);
}

void CClassWindow::OnTeamWeightEdited(int row, int column) {
    if (column != 1 || row < 0 || static_cast<std::size_t>(row) >= m_members.size())
        return;
    // Read as the command line's --weights reads each value: a decimal or a
    // fraction of two.
    const NumberReading weight =
        ReadNumberOrFraction(m_teamTable->item(row, column)->text().toStdString());
    if (weight.status != NumberStatus::Number || !SetMemberWeight(row, weight.value)) {
        m_status->setText(QString::fromUtf8("权重须是大于 0 的数。"));
        ShowTeam();
    }
}

bool CClassWindow::SaveTeamJudgementsTo(const QString& path) {
    if (!m_team || !m_team->IsTeam())
        return false;
    try {
        COutputFile file(Path(path));
        // As ostrel-cli combine writes it: the group's judgements without a
        // name of their own (the source names them after the first member,
        // for the report's title).
        Judgements combined = m_team->team->combined;
        combined.name.clear();
        file.Commit(WriteAll(file.Fd(), JudgementsText(combined)));
    } catch (const CInputError& error) {
        ShowError(QString::fromUtf8("无法保存团队判断"),
                  Text(InputErrorMessage(error)) + QString::fromUtf8("\n原有的文件没有改动。"));
        return false;
    }
    m_status->setText(QString::fromUtf8("团队判断已保存到 ") + QDir::toNativeSeparators(path) +
                      QString::fromUtf8("。"));
    desktop::Announce(this, m_status->text());
    return true;
}

SheetOptions CClassWindow::GradingOptions() const {
    SheetOptions options;
    options.language = OutputLanguage::Zh;
    options.columns = m_columns;
    options.headerRow = m_headerRow;
    if (m_schemeBox->currentIndex() != 1)
        return options;
    options.scheme = GradeScheme::Percent;
    // "20" for every measure, "作业成绩=20" for one; a measure given alone
    // overrides the one for all, as --full-marks takes them.
    double all = 0;
    std::array<bool, kMeasureCount> own{};
    const QStringList words =
        m_fullMarksEdit->text().split(QRegularExpression("[\\s,，;；]+"), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        const qsizetype equals = word.indexOf('=');
        const std::string number = (equals < 0 ? word : word.mid(equals + 1)).toStdString();
        const std::optional<double> value = ParseNumber(number);
        if (!value || !(*value > 0) || *value > kScoreMax)
            throw CInputError("满分“" + word.toStdString() + "”不是 0 到 1000 之间的数。");
        if (equals < 0) {
            all = *value;
            continue;
        }
        const std::string label = word.left(equals).trimmed().toStdString();
        std::size_t m = 0;
        while (m < kMeasureCount && label != kMeasureLabels[m])
            ++m;
        if (m == kMeasureCount)
            throw CInputError("满分中的“" + label + "”不是十二个措施之一。");
        options.fullMarks[m] = *value;
        own[m] = true;
    }
    for (std::size_t m = 0; m < kMeasureCount; ++m)
        if (!own[m])
            options.fullMarks[m] = all;
    return options;
}

void CClassWindow::ShowColumnChooser(const ClassJobResult& failed) {
    delete m_columnBox->layout();
    for (QWidget* child : m_columnBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    m_columnChoices.clear();
    m_chooserHeader = failed.sheetHeader;
    auto* form = new QFormLayout(m_columnBox);
    std::vector<std::size_t> taken;
    for (const std::size_t measure : failed.missingMeasures) {
        auto* choice = new QComboBox(m_columnBox);
        choice->addItem(QString::fromUtf8("（未选）"));
        for (const std::string& header : failed.sheetHeader)
            choice->addItem(Text(header));
        choice->setAccessibleName(QString::fromUtf8(kMeasureLabels[measure]));
        if (const auto suggested = SuggestColumn(failed.sheetHeader, measure, taken)) {
            choice->setCurrentIndex(static_cast<int>(*suggested) + 1);
            taken.push_back(*suggested);
        }
        form->addRow(QString::fromUtf8(kMeasureLabels[measure]) + QString::fromUtf8("："), choice);
        m_columnChoices.emplace_back(measure, choice);
    }
    auto* use = new QPushButton(QString::fromUtf8("按所选的列评分"), m_columnBox);
    use->setAccessibleName(QString::fromUtf8("按所选的列评分"));
    form->addRow(use);
    // Or another row is the header: the sheet is read again with it, and
    // the columns it still lacks are asked for then.
    auto* row = new QSpinBox(m_columnBox);
    row->setRange(1, 1048576);
    row->setValue(static_cast<int>(std::max<std::size_t>(failed.headerLine, 1)));
    row->setAccessibleName(QString::fromUtf8("表头所在的行"));
    auto* useRow = new QPushButton(QString::fromUtf8("以此行为表头评分"), m_columnBox);
    useRow->setAccessibleName(QString::fromUtf8("以此行为表头评分"));
    auto* rowLine = new QHBoxLayout;
    rowLine->addWidget(row);
    rowLine->addWidget(useRow);
    rowLine->addStretch(1);
    form->addRow(QString::fromUtf8("表头所在的行："), rowLine);
    connect(useRow, &QPushButton::clicked, this, [this, row] {
        m_headerRow = static_cast<std::size_t>(row->value());
        m_columns.clear();
        m_columnsRecalled = true;
        m_columnBox->hide();
        StartGrading();
    });
    connect(use, &QPushButton::clicked, this, [this] {
        std::vector<ColumnMapping> chosen = m_columns;
        for (const auto& [measure, choice] : m_columnChoices) {
            const int at = choice->currentIndex() - 1;
            if (at < 0 || static_cast<std::size_t>(at) >= m_chooserHeader.size()) {
                m_status->setText(QString::fromUtf8("请为“%1”选择一列。")
                                      .arg(QString::fromUtf8(kMeasureLabels[measure])));
                return;
            }
            chosen.push_back(
                {kMeasureLabels[measure], m_chooserHeader[static_cast<std::size_t>(at)]});
        }
        m_columns = std::move(chosen);
        try {
            RememberColumns(ColumnMemoryPath(), HeaderKey(m_chooserHeader), m_columns);
        } catch (const CInputError&) {
            // Not remembered: the choice still grades this sheet.
        }
        m_columnBox->hide();
        StartGrading();
    });
    m_columnBox->show();
}

void CClassWindow::SetSheetFile(const QString& path) {
    m_columns.clear();
    m_headerRow = 0;
    m_columnsRecalled = false;
    if (m_columnBox != nullptr)
        m_columnBox->hide();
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
    try {
        input.sheet = GradingOptions();
    } catch (const CInputError& error) {
        m_status->setText(QString::fromUtf8("无法评分：") + Text(error.what()));
        return false;
    }
    m_gradedInput = input;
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
        if (!result->missingMeasures.empty()) {
            // The columns chosen before for these headers, else the
            // teacher's choice.
            const std::vector<ColumnMapping> recalled =
                m_columnsRecalled
                    ? std::vector<ColumnMapping>()
                    : RecallColumns(ColumnMemoryPath(), HeaderKey(result->sheetHeader));
            m_columnsRecalled = true;
            if (!recalled.empty()) {
                m_columns = recalled;
                QTimer::singleShot(0, this, [this] { StartGrading(); });
            } else {
                ShowColumnChooser(*result);
            }
        }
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
    m_margins->SetBins({});
    m_figures->setText(SpacedLines(
        QString::fromUtf8(
            "已评分：—\n未评分：—\n有误的行：—\n平均分：—\n中位数：—\n最低分：—\n最高分：—")
            .split('\n')));
    m_stability->setText(SpacedLines(
        QString::fromUtf8("准则权重改动 ±0.01：—\n改动 ±0.02：—\n改动 ±0.05：—\n临界的学生：—")
            .split('\n')));
    ShowSelectedStudent();
    m_tabs->setTabText(0, QString::fromUtf8("学生"));
    m_tabs->setTabText(1, QString::fromUtf8("有误的行"));
    m_status->clear();
    m_scaleWarning->hide();
    m_regradeButton->hide();
    m_progress->setValue(0);
}

void CClassWindow::ShowResult() {
    const ClassJobResult& r = *m_result;
    const ClassStats& stats = r.stats;
    const auto figure = [&](double value) {
        return stats.graded > 0 ? Text(FormatFixed(value, 2)) : QString::fromUtf8("—");
    };
    m_figures->setText(SpacedLines(
        QString::fromUtf8(
            "已评分：%1 人\n未评分：%2 人\n有误的行：%3\n平均分：%4\n中位数：%5\n最低分：%6\n"
            "最高分：%7")
            .arg(stats.graded)
            .arg(stats.excused)
            .arg(stats.bad)
            .arg(figure(r.mean), figure(r.median), figure(r.smallest), figure(r.largest))
            .split('\n')));
    // How many students change band when a criterion weight moves, as the
    // report counts them.
    const StabilityStats& firm = r.stability;
    QStringList firmness;
    for (std::size_t i = 0; i < StabilityStats::kMoves.size(); ++i) {
        const double percent = firm.students > 0 ? 100.0 * static_cast<double>(firm.changing[i]) /
                                                       static_cast<double>(firm.students)
                                                 : 0;
        firmness << QString::fromUtf8("%1 ±%2：%3 人改变等级（%4%）")
                        .arg(QString::fromUtf8(i == 0 ? "准则权重改动" : "改动"),
                             Fixed(StabilityStats::kMoves[i], 2))
                        .arg(firm.changing[i])
                        .arg(Fixed(percent, 1));
    }
    firmness << QString::fromUtf8("临界的学生（余量小于 %1）：%2 人")
                    .arg(Fixed(StabilityStats::kBorderline, 2))
                    .arg(firm.borderlineCount);
    m_stability->setText(SpacedLines(firmness));
    m_margins->SetBins(firm.bins);
    m_bands->SetCounts(stats.bands, stats.scheme);
    m_histogram->SetHistogram(r.histogram, stats.scheme);
    m_studentModel->SetResult(m_result);
    m_errorModel->SetResult(m_result);
    m_tabs->setTabText(0, QString::fromUtf8("学生（%1）").arg(stats.graded + stats.excused));
    m_tabs->setTabText(1, QString::fromUtf8("有误的行（%1）").arg(stats.bad));
    QString status = QString::fromUtf8("已评分 %1 名学生").arg(stats.graded);
    if (stats.excused > 0)
        status += QString::fromUtf8("，%1 名未评分（免评、缺考等）").arg(stats.excused);
    if (stats.bad > 0)
        status +=
            QString::fromUtf8("；%1 行有误，评分表中这些行的“错误”列写明了原因").arg(stats.bad);
    status += QString::fromUtf8("。");
    if (r.students.size() < stats.graded + stats.excused)
        status += QString::fromUtf8("表中列出前 %1 名学生，排序只涉及这些学生；全部成绩见评分表。")
                      .arg(r.students.size());
    if (r.errors.size() < r.errorCount)
        status += QString::fromUtf8("表中列出前 %1 条错误，共 %2 条。")
                      .arg(r.errors.size())
                      .arg(r.errorCount);
    m_status->setText(status);
    m_progress->setValue(kProgressSteps);
    if (stats.scale.Wrong(stats.scheme)) {
        m_scaleWarning->setText(Text(stats.scale.Warning(stats.scheme, OutputLanguage::Zh) + "。"));
        m_scaleWarning->show();
        m_regradeButton->show();
    }
    if (stats.graded == 0 && stats.bad > 0)
        m_tabs->setCurrentIndex(1);
}

void CClassWindow::ShowSelectedStudent() {
    const QModelIndex current = m_studentTable->selectionModel()->currentIndex();
    const QModelIndex source = m_studentProxy->mapToSource(current);
    if (!m_result || !source.isValid() ||
        static_cast<std::size_t>(source.row()) >= m_result->students.size()) {
        m_studentFirmness->setText(QString::fromUtf8("在表中选择一名学生，这里显示其等级有多稳定："
                                                     "每个准则权重在哪个区间内等级不变。"));
        m_intervals->SetRows({});
        m_intervals->hide();
        return;
    }
    const ClassStudentRow& student = m_result->students[static_cast<std::size_t>(source.row())];
    const ClassStudentStability& firm = student.stability;
    QString who;
    for (std::size_t k = 0; k < m_result->studentColumns.size(); ++k)
        who += Text(student.cells[k]) + ' ';
    if (who.isEmpty())
        who = QString::fromUtf8("第 %1 行 ").arg(student.line);
    QStringList lines;
    lines << QString::fromUtf8("%1总分 %2，%3")
                 .arg(who, Fixed(student.total, 2),
                      QString::fromUtf8(GradeBandsOf(m_result->stats.scheme)[student.band].word));
    if (firm.hasMargin)
        lines << QString::fromUtf8("余量 %1：%2 的权重改动 %3%4 后变为%5")
                     .arg(Fixed(std::abs(firm.marginDelta), 4),
                          QString::fromUtf8(kCriterionLabels[firm.marginWeight]),
                          firm.marginDelta > 0 ? QString("+") : QString(),
                          Fixed(firm.marginDelta, 4),
                          QString::fromUtf8(
                              GradeBandsOf(m_result->stats.scheme)[firm.marginBand].word));
    else
        lines << QString::fromUtf8("余量：任何一个准则权重在 0 到 1 之间改动，等级都不会改变");
    lines << QString::fromUtf8("等级不变的权重区间（竖线：现在的权重）：");
    m_studentFirmness->setText(SpacedLines(lines));
    const CAhpModel& model = m_gradedInput.judgements->evaluation.model;
    std::vector<CIntervalChart::Row> rows;
    for (std::size_t k = 0; k < firm.intervals.size(); ++k)
        rows.push_back({QString::fromUtf8(kCriterionLabels[k]),
                        StabilityWeightValue(model, StabilityLevel::Criteria, k),
                        firm.intervals[k]});
    m_intervals->SetRows(std::move(rows));
    m_intervals->show();
}

void CClassWindow::UpdateButtons() {
    const bool grading = IsGrading();
    m_judgementsButton->setEnabled(!grading);
    m_addButton->setEnabled(!grading);
    m_removeButton->setEnabled(!grading && !m_members.empty());
    m_saveTeamButton->setEnabled(!grading && m_team && m_team->IsTeam());
    m_teamTable->setEnabled(!grading);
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
    const bool save = role == FileRole::GradedSheet || role == FileRole::Report ||
                      role == FileRole::TeamJudgements;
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
        dialog.setNameFilters({QString::fromUtf8("成绩表 (*.csv *.txt *.xlsx *.xls *.ods)"),
                               QString::fromUtf8("所有文件 (*)")});
        break;
    case FileRole::GradedSheet:
        dialog.setWindowTitle(QString::fromUtf8("保存评分表"));
        // The format follows the name; a name without an ending takes the
        // chosen filter's.
        dialog.setNameFilters(
            {QString::fromUtf8("评分表 CSV (*.csv)"), QString::fromUtf8("Excel 工作簿 (*.xlsx)")});
        if (NameEndsWith(Path(suggested), ".xlsx"))
            dialog.selectNameFilter(QString::fromUtf8("Excel 工作簿 (*.xlsx)"));
        break;
    case FileRole::TeamJudgements:
        dialog.setWindowTitle(QString::fromUtf8("保存团队判断"));
        dialog.setNameFilters({QString::fromUtf8("判断文件 (*.json)")});
        dialog.setDefaultSuffix("json");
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
    QString chosen = dialog.selectedFiles().front();
    if (role == FileRole::GradedSheet && !NameEndsWith(Path(chosen), ".csv") &&
        !NameEndsWith(Path(chosen), ".xlsx"))
        chosen += dialog.selectedNameFilter().contains("*.xlsx") ? ".xlsx" : ".csv";
    return chosen;
}

QStringList CClassWindow::ChooseFiles(FileRole role, const QString& suggested) {
    if (m_chooseFiles)
        return m_chooseFiles(role, suggested);
    if (m_chooseFile) {
        const QString path = m_chooseFile(role, suggested);
        return path.isEmpty() ? QStringList() : QStringList{path};
    }
    QFileDialog dialog(this);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromUtf8("打开判断文件"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        {QString::fromUtf8("判断文件 (*.json)"), QString::fromUtf8("所有文件 (*)")});
    dialog.setDirectory(suggested);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

void CClassWindow::OnChooseJudgements() {
    // One file as before, or several: a teaching team.
    const QStringList paths = ChooseFiles(
        FileRole::Judgements,
        m_sheetPath.isEmpty() ? QDir::homePath() : QFileInfo(m_sheetPath).absolutePath());
    if (!paths.isEmpty())
        SetJudgementsFiles(paths);
}

void CClassWindow::OnAddJudgements() {
    const QString start = !m_members.empty()      ? QFileInfo(m_members.back().path).absolutePath()
                          : m_sheetPath.isEmpty() ? QDir::homePath()
                                                  : QFileInfo(m_sheetPath).absolutePath();
    const QStringList paths = ChooseFiles(FileRole::Judgements, start);
    if (!paths.isEmpty())
        AddJudgementsFiles(paths);
}

void CClassWindow::OnSaveTeam() {
    const QString start =
        m_members.empty() ? QDir::homePath() : QFileInfo(m_members.front().path).absolutePath();
    const QString path =
        ChooseFile(FileRole::TeamJudgements, QDir(start).filePath(QString::fromUtf8("团队.json")));
    if (!path.isEmpty())
        SaveTeamJudgementsTo(path);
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
        if (NameEndsWith(Path(path), ".xlsx")) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const bool same =
                SaveGradedWorkbook(m_gradedInput, m_result->sheetChecksum, Path(path));
            QGuiApplication::restoreOverrideCursor();
            if (!same) {
                ShowError(QString::fromUtf8("无法保存评分表"),
                          QString::fromUtf8("成绩表 “%1” 在评分之后有了改动，请重新评分再保存。")
                                  .arg(QDir::toNativeSeparators(m_sheetPath)) +
                              QString::fromUtf8("\n原有的文件没有改动。"));
                return false;
            }
        } else {
            m_result->gradedSheet->SaveAs(Path(path));
        }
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

void CClassWindow::FitToScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 900, 680);
    // The frame the window manager adds is not known before the window is
    // shown; a title bar's worth is left for it.
    const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
    const QSize room(std::max(1, available.width() - 8), std::max(1, available.height() - frame));
    const QSize wanted = sizeHint().expandedTo(QSize(1000, 780)).boundedTo(room);
    resize(wanted);
    const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, wanted, available);
    move(placed.topLeft().x(), std::max(available.top(), placed.top() - frame / 2));
}

void RunClassWindow(QWidget* owner, const ClassWindowStart& start) {
    CClassWindow window(start.pages, owner);
    window.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    bool judgements = false;
    if (!start.judgementsFiles.empty()) {
        QStringList files;
        for (const std::string& file : start.judgementsFiles)
            files << QFile::decodeName(file.c_str());
        // W1,W2,... as ostrel-cli takes them; what does not read as
        // positive numbers, one per file, is said and leaves them equal.
        std::vector<double> weights;
        bool weightsRead = true;
        if (!start.weights.empty()) {
            for (const QString& part : QString::fromStdString(start.weights).split(',')) {
                const NumberReading w = ReadNumberOrFraction(part.toStdString());
                weightsRead = weightsRead && w.status == NumberStatus::Number && w.value > 0;
                weights.push_back(w.value);
            }
            weightsRead = weightsRead && weights.size() == start.judgementsFiles.size();
            if (!weightsRead) {
                weights.clear();
                window.ShowError(QString::fromUtf8("团队的权重有误"),
                                 QString::fromUtf8("--weights 须为 %1 个大于 0 的数，以逗号分隔；"
                                                   "各成员按相同的权重计。")
                                     .arg(start.judgementsFiles.size()));
            }
        }
        judgements = window.SetJudgementsFiles(files, weights) && weightsRead;
    }
    if (!start.sheetFile.empty())
        window.SetSheetFile(
            QFileInfo(QFile::decodeName(start.sheetFile.c_str())).absoluteFilePath());
    // Large enough for the summary and a dozen rows; the teacher may resize it.
    window.FitToScreen();
    // Both given: the teacher asked for the grades, so grading starts as the
    // window opens.
    if (judgements && !start.sheetFile.empty())
        QTimer::singleShot(0, &window, [&window] { window.StartGrading(); });
    window.exec();
}
