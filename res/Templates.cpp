// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog templates, the string table and the icon: what a resource
// script would hold, written as constant data so that the windows are built
// from the same numbers whatever machine the program runs on.
//
// Every control carries WS_VISIBLE, as a compiled template does: controls are
// shown unless a template says otherwise.

#include "res/ResourceTable.h"
#include "res/resource.h"

#include "engine/Hierarchy.h"
#include "res/AccessibleTexts.h"
#include "res/IconData.h"

#include <array>
#include <cstddef>

namespace {

constexpr const char* kFontName = "宋体";

constexpr const char* kComputeText = "计算";
constexpr const char* kNextText = "下一步";
constexpr const char* kCloseText = "关闭";
constexpr const char* kStatusLabelText = "一致性检验结果";

constexpr DWORD kPageStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

constexpr DWORD kButtonStyle = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLabelStyle = WS_VISIBLE | SS_LEFT;
constexpr DWORD kFieldStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kReadOnlyFieldStyle = kFieldStyle | ES_READONLY;

constexpr int kButtonCx = 50, kButtonCy = 14;
constexpr int kFieldCx = 40, kFieldCy = 14;
constexpr int kLabelCy = 8;
constexpr int kRowLabelX = 7;
constexpr int kStatusLabelCx = 54;

// ---------------------------------------------------------------------------
// Comparison pages. The four share one design and differ in their numbers, so
// each is described by one row of layout figures and the controls are laid out
// from it in the page's own template order.

// Where the labels stand relative to Compute in the tab order, and where the
// status label goes: each page was laid out by hand and kept its own order.
enum class PageOrder {
    LabelsBeforeCompute,   // Close, Next, labels, Compute, grid, status field, status label
    StatusLabelWithLabels, // Close, Next, Compute, labels + status label, grid, status field
    StatusLabelBeforeField // Close, Next, Compute, labels, grid, status label, status field
};

struct PageLayout {
    Node node;
    PageOrder order;
    int nextId;
    int buttonX;
    int computeY, nextY, closeY;
    int columnLabelY, columnLabelCx;
    std::array<int, 6> columnLabelX; // the last used one is the weight column's
    int weightLabelCx;
    int rowLabelCx;
    std::array<int, 5> rowLabelY;
    std::array<int, 6> gridX;     // rows 1 and on
    std::array<int, 6> gridXRow0; // the first row, where a page shifted it
    std::array<int, 5> gridY;
    int statusLabelX, statusLabelY;
    int statusX, statusY, statusCx;
};

constexpr std::size_t PageControlCount(int n) {
    return static_cast<std::size_t>(3 + (2 * n + 2) + n * (n + 1) + 1);
}

template <int N>
constexpr std::array<ControlTemplate, PageControlCount(N)> LayOutPage(const PageLayout& p) {
    std::array<ControlTemplate, PageControlCount(N)> out{};
    std::size_t at = 0;
    auto put = [&](ControlTemplate c) { out[at++] = c; };

    const auto labels = NodeElementLabels(p.node);

    const ControlTemplate close{ControlKind::PushButton,
                                IDCANCEL,
                                kCloseText,
                                p.buttonX,
                                p.closeY,
                                kButtonCx,
                                kButtonCy,
                                kButtonStyle};
    // Next stays disabled until a Compute has found the matrix consistent.
    const ControlTemplate next{
        ControlKind::PushButton,   p.nextId, kNextText, p.buttonX, p.nextY, kButtonCx, kButtonCy,
        kButtonStyle | WS_DISABLED};
    const ControlTemplate compute{ControlKind::PushButton,
                                  IDC_COMPUTE,
                                  kComputeText,
                                  p.buttonX,
                                  p.computeY,
                                  kButtonCx,
                                  kButtonCy,
                                  kButtonStyle};
    const ControlTemplate statusLabel{
        ControlKind::Static, IDC_STATIC,     kStatusLabelText, p.statusLabelX,
        p.statusLabelY,      kStatusLabelCx, kLabelCy,         kLabelStyle};
    const ControlTemplate statusField{ControlKind::Edit, StatusControlId(N), "",
                                      p.statusX,         p.statusY,          p.statusCx,
                                      kFieldCy,          kReadOnlyFieldStyle};

    auto putLabels = [&] {
        for (int j = 0; j < N; ++j)
            put({ControlKind::Static, IDC_STATIC, labels[j], p.columnLabelX[j], p.columnLabelY,
                 p.columnLabelCx, kLabelCy, kLabelStyle});
        put({ControlKind::Static, IDC_STATIC, kWeightLabel, p.columnLabelX[N], p.columnLabelY,
             p.weightLabelCx, kLabelCy, kLabelStyle});
        for (int i = 0; i < N; ++i)
            put({ControlKind::Static, IDC_STATIC, labels[i], kRowLabelX, p.rowLabelY[i],
                 p.rowLabelCx, kLabelCy, kLabelStyle});
    };
    // Only the strict upper triangle takes input; the diagonal, the
    // reciprocals below it and the weights are shown, never typed.
    auto putGrid = [&] {
        for (int i = 0; i < N; ++i)
            for (int j = 0; j <= N; ++j)
                put({ControlKind::Edit, CellControlId(N, i, j), "",
                     i == 0 ? p.gridXRow0[j] : p.gridX[j], p.gridY[i], kFieldCx, kFieldCy,
                     i < j && j < N ? kFieldStyle : kReadOnlyFieldStyle});
    };

    put(close);
    put(next);
    switch (p.order) {
    case PageOrder::LabelsBeforeCompute:
        putLabels();
        put(compute);
        putGrid();
        put(statusField);
        put(statusLabel);
        break;
    case PageOrder::StatusLabelWithLabels:
        put(compute);
        putLabels();
        put(statusLabel);
        putGrid();
        put(statusField);
        break;
    case PageOrder::StatusLabelBeforeField:
        put(compute);
        putLabels();
        putGrid();
        put(statusLabel);
        put(statusField);
        break;
    }
    if (at != out.size())
        throw "a page layout left controls out";
    return out;
}

// clang-format off
constexpr PageLayout kCriteriaLayout{
    .node = Node::Criteria, .order = PageOrder::LabelsBeforeCompute, .nextId = IDC_NEXT,
    .buttonX = 271, .computeY = 7, .nextY = 75, .closeY = 143,
    .columnLabelY = 17, .columnLabelCx = 40, .columnLabelX = {49, 108, 167, 226}, .weightLabelCx = 40,
    .rowLabelCx = 40, .rowLabelY = {35, 72, 109},
    .gridX = {49, 101, 153, 205}, .gridXRow0 = {49, 101, 153, 205}, .gridY = {31, 66, 103},
    .statusLabelX = 7, .statusLabelY = 146,
    .statusX = 72, .statusY = 148, .statusCx = 174};

constexpr PageLayout kEducationLayout{
    .node = Node::Education, .order = PageOrder::LabelsBeforeCompute, .nextId = IDOK,
    .buttonX = 270, .computeY = 7, .nextY = 75, .closeY = 143,
    .columnLabelY = 17, .columnLabelCx = 41, .columnLabelX = {49, 108, 167, 226}, .weightLabelCx = 31,
    .rowLabelCx = 41, .rowLabelY = {35, 72, 109},
    .gridX = {49, 101, 153, 205}, .gridXRow0 = {49, 101, 153, 205}, .gridY = {31, 66, 103},
    .statusLabelX = 7, .statusLabelY = 146,
    .statusX = 72, .statusY = 144, .statusCx = 174};

constexpr PageLayout kPracticeLayout{
    .node = Node::Practice, .order = PageOrder::StatusLabelWithLabels, .nextId = IDOK,
    .buttonX = 384, .computeY = 7, .nextY = 81, .closeY = 155,
    .columnLabelY = 14, .columnLabelCx = 38, .columnLabelX = {53, 101, 149, 201, 254, 307}, .weightLabelCx = 38,
    .rowLabelCx = 38, .rowLabelY = {36, 61, 84, 108, 132},
    .gridX = {48, 95, 145, 196, 248, 298}, .gridXRow0 = {48, 95, 145, 196, 248, 298},
    .gridY = {33, 57, 82, 105, 131},
    .statusLabelX = 7, .statusLabelY = 159,
    .statusX = 70, .statusY = 157, .statusCx = 267};

// The appraisal page's first row of fields stands one unit to the right of
// the rows below it.
constexpr PageLayout kAppraisalLayout{
    .node = Node::Appraisal, .order = PageOrder::StatusLabelBeforeField, .nextId = IDOK,
    .buttonX = 341, .computeY = 7, .nextY = 69, .closeY = 131,
    .columnLabelY = 15, .columnLabelCx = 38, .columnLabelX = {52, 100, 152, 205, 258}, .weightLabelCx = 38,
    .rowLabelCx = 38, .rowLabelY = {36, 61, 84, 108},
    .gridX = {48, 97, 147, 198, 249}, .gridXRow0 = {49, 98, 148, 199, 250}, .gridY = {33, 56, 81, 104},
    .statusLabelX = 7, .statusLabelY = 134,
    .statusX = 70, .statusY = 132, .statusCx = 254};
// clang-format on

constexpr auto kCriteriaControls = LayOutPage<3>(kCriteriaLayout);
constexpr auto kEducationControls = LayOutPage<3>(kEducationLayout);
constexpr auto kPracticeControls = LayOutPage<5>(kPracticeLayout);
constexpr auto kAppraisalControls = LayOutPage<4>(kAppraisalLayout);

// ---------------------------------------------------------------------------
// Result page: the hierarchy in three columns, a score field beside each
// measure, the grade text at the bottom.

constexpr DWORD kResultLabelStyle = WS_VISIBLE | SS_LEFT | WS_GROUP;

constexpr ControlTemplate ResultLabel(const char* text, int x, int y, int cx, int cy = kLabelCy) {
    return {ControlKind::Static, IDC_STATIC, text, x, y, cx, cy, kResultLabelStyle};
}
constexpr ControlTemplate MeasureLabel(int measure, int x, int y) {
    return ResultLabel(kMeasureLabels[measure], x, y, 41);
}
constexpr ControlTemplate ScoreField(int scoreNumber, int x, int y) {
    return {ControlKind::Edit, ScoreControlId(scoreNumber), "", x, y, kFieldCx, kFieldCy,
            kFieldStyle};
}

constexpr ControlTemplate kResultControls[] = {
    {ControlKind::PushButton, IDOK, "结束", 336, 215, kButtonCx, kButtonCy,
     WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ControlKind::PushButton, IDC_COMPUTE, kComputeText, 336, 7, kButtonCx, kButtonCy,
     kButtonStyle},
    ResultLabel(kGoalLayerLabel, 21, 19, 31),
    ResultLabel(kCriteriaLayerLabel, 70, 18, 24),
    ResultLabel(kMeasuresLayerLabel, 190, 15, 24),
    ResultLabel(kGoalLabel, 22, 97, 20, 46),
    ResultLabel(kCriterionLabels[0], 66, 46, 41),
    ResultLabel(kCriterionLabels[1], 63, 116, 41),
    ResultLabel(kCriterionLabels[2], 63, 177, 41),
    // The measure labels in the order they were placed, which is not score
    // order: each still stands beside its own score's field.
    MeasureLabel(0, 123, 36),
    MeasureLabel(2, 123, 54),
    MeasureLabel(1, 222, 36),
    MeasureLabel(3, 123, 96),
    MeasureLabel(4, 222, 96),
    MeasureLabel(5, 123, 117),
    MeasureLabel(6, 222, 117),
    MeasureLabel(7, 123, 135),
    MeasureLabel(8, 123, 166),
    MeasureLabel(10, 123, 185),
    MeasureLabel(9, 222, 166),
    MeasureLabel(11, 222, 185),
    ScoreField(1, 169, 31),
    ScoreField(2, 267, 31),
    ScoreField(3, 169, 52),
    ScoreField(4, 169, 93),
    ScoreField(5, 267, 93),
    ScoreField(6, 169, 113),
    ScoreField(7, 267, 113),
    ScoreField(8, 169, 134),
    ScoreField(9, 169, 164),
    ScoreField(10, 267, 164),
    ScoreField(11, 169, 182),
    ScoreField(12, 267, 182),
    {ControlKind::Edit, IDC_RESULT, "", 36, 215, 270, kFieldCy, kReadOnlyFieldStyle},
    ResultLabel("结果", 7, 218, 16),
};

// ---------------------------------------------------------------------------
// About box

constexpr ControlTemplate kAboutControls[] = {
    {ControlKind::Icon, IDC_STATIC, "", 11, 17, 20, 20, WS_VISIBLE | SS_ICON, IDR_MAINFRAME},
    {ControlKind::Static, IDC_STATIC, "Ostrel 1.0 版", 40, 10, 119, 8,
     WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {ControlKind::Static, IDC_STATIC, "版权所有 (C) 2026 The Ostrel developers", 40, 25, 188, 8,
     WS_VISIBLE | SS_LEFT | WS_GROUP},
    {ControlKind::PushButton, IDOK, "确定", 178, 7, kButtonCx, kButtonCy,
     WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

// ---------------------------------------------------------------------------

constexpr DialogTemplate kDialogs[] = {
    {IDD_ABOUTBOX, 0, 0, 235, 55, kPageStyle, 0, "关于 Ostrel", kFontName, 9, kAboutControls},
    {IDD_CRITERIA, 0, 0, 328, 169, kPageStyle | WS_VISIBLE, WS_EX_APPWINDOW, "Ostrel", kFontName, 9,
     kCriteriaControls},
    // The splash window: no caption, border or frame, just the picture.
    {IDD_SPLASH, 0, 0, 422, 292, WS_POPUP | DS_SETFONT, 0, "", kFontName, 10, {}},
    {IDD_EDUCATION, 0, 0, 334, 160, kPageStyle, 0, kCriterionLabels[0], kFontName, 9,
     kEducationControls},
    {IDD_PRACTICE, 0, 0, 441, 178, kPageStyle, 0, kCriterionLabels[1], kFontName, 9,
     kPracticeControls},
    {IDD_APPRAISAL, 0, 0, 398, 153, kPageStyle, 0, kCriterionLabels[2], kFontName, 9,
     kAppraisalControls},
    {IDD_RESULT, 0, 0, 393, 236, kPageStyle, 0, "结果", kFontName, 9, kResultControls},
};

// ---------------------------------------------------------------------------
// What a screen reader reads of the fields: the labels the templates show.

constexpr auto kCriteriaCellNames =
    accessible::GridNames<3>(NodeElementLabels(Node::Criteria), kWeightLabel);
constexpr auto kEducationCellNames =
    accessible::GridNames<3>(NodeElementLabels(Node::Education), kWeightLabel);
constexpr auto kPracticeCellNames =
    accessible::GridNames<5>(NodeElementLabels(Node::Practice), kWeightLabel);
constexpr auto kAppraisalCellNames =
    accessible::GridNames<4>(NodeElementLabels(Node::Appraisal), kWeightLabel);

constexpr auto kCriteriaAccessible =
    accessible::PageControls<3>(kCriteriaCellNames, kStatusLabelText, kCriteriaControls);
constexpr auto kEducationAccessible =
    accessible::PageControls<3>(kEducationCellNames, kStatusLabelText, kEducationControls);
constexpr auto kPracticeAccessible =
    accessible::PageControls<5>(kPracticeCellNames, kStatusLabelText, kPracticeControls);
constexpr auto kAppraisalAccessible =
    accessible::PageControls<4>(kAppraisalCellNames, kStatusLabelText, kAppraisalControls);

constexpr const char* kScoreDescription = "分数，0–1000";

// Each score field is named by the measure label beside it, the grade text by
// its own label.
constexpr AccessibleControl ScoreAccessible(int scoreNumber) {
    const char* label = kMeasureLabels[scoreNumber - 1];
    return {ScoreControlId(scoreNumber), label, kScoreDescription,
            accessible::LabelIndex(kResultControls, label)};
}

constexpr AccessibleControl kResultAccessible[] = {
    ScoreAccessible(1),
    ScoreAccessible(2),
    ScoreAccessible(3),
    ScoreAccessible(4),
    ScoreAccessible(5),
    ScoreAccessible(6),
    ScoreAccessible(7),
    ScoreAccessible(8),
    ScoreAccessible(9),
    ScoreAccessible(10),
    ScoreAccessible(11),
    ScoreAccessible(12),
    {IDC_RESULT, "结果", accessible::kComputedDescription,
     accessible::LabelIndex(kResultControls, "结果"), true},
};

// The splash has no caption and no text; it is read by the program's name.
// clang-format off
constexpr AccessibleDialog kAccessibleDialogs[] = {
    {IDD_CRITERIA, nullptr, kCriteriaAccessible},
    {IDD_SPLASH, "Ostrel", {}},
    {IDD_EDUCATION, nullptr, kEducationAccessible},
    {IDD_PRACTICE, nullptr, kPracticeAccessible},
    {IDD_APPRAISAL, nullptr, kAppraisalAccessible},
    {IDD_RESULT, nullptr, kResultAccessible},
};
// clang-format on

// ---------------------------------------------------------------------------

constexpr StringResource kStrings[] = {
    {IDS_ABOUTBOX, "关于 Ostrel(&A)..."},
};

// The two images of the classic icon first, then the larger ones, so that a
// screen scaled by 1.5 or 2 shows the About box's and the title bars' icon
// sharp rather than a 32-pixel image blown up.
constexpr IconImage kMainIconImages[] = {
    {32, kIcon32Png}, {16, kIcon16Png},   {48, kIcon48Png},
    {64, kIcon64Png}, {128, kIcon128Png}, {256, kIcon256Png},
};

constexpr IconResource kIcons[] = {
    {IDR_MAINFRAME, kMainIconImages},
};

constexpr ResourceTable kTable{kDialogs, kStrings, kIcons, kAccessibleDialogs};

// Installs the table before main runs, so that every window the program
// builds, the first included, finds its template.
struct Registrar {
    Registrar() { AfxSetResourceTable(&kTable); }
};
const Registrar registrar;

} // namespace

const ResourceTable& OstrelResourceTable() {
    return kTable;
}
