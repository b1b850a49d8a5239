// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The resource table against the layout it was drawn from: the numbers other
// layers rely on (ids, the grid binding, tab order, styles) and a sample of
// rows per template, written out by hand rather than derived from the code.

#include "res/ResourceTable.h"
#include "res/resource.h"

#include "engine/Hierarchy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const DialogTemplate& Dialog(int id) {
    const DialogTemplate* d = AfxFindDialogTemplate(id);
    if (d == nullptr)
        throw std::runtime_error("template " + std::to_string(id) + " missing");
    return *d;
}

// The registrar ran before main and the lookups find the program's own table.
TEST(ResourceTable, IsInstalledAtStartUp) {
    EXPECT_EQ(&AfxGetResourceTable(), &OstrelResourceTable());
    ASSERT_NE(AfxFindString(IDS_ABOUTBOX), nullptr);
    EXPECT_STREQ(AfxFindString(IDS_ABOUTBOX)->text, "关于 Ostrel(&A)...");
    EXPECT_EQ(AfxFindString(999), nullptr);
}

struct DialogRow {
    int id;
    const char* caption;
    int cx, cy;
    DWORD style, exStyle;
    int pointSize;
    std::size_t controls;
};

constexpr DWORD kPage = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

TEST(ResourceTable, DialogHeaders) {
    const DialogRow rows[] = {
        {100, "关于 Ostrel", 235, 55, kPage, 0, 9, 4},
        {102, "Ostrel", 328, 169, kPage | WS_VISIBLE, WS_EX_APPWINDOW, 9, 24},
        {129, "", 422, 292, 0x80000040, 0, 10, 0},
        {130, "教育学习", 334, 160, kPage, 0, 9, 24},
        {131, "实践经历", 441, 178, kPage, 0, 9, 46},
        {132, "获得评价", 398, 153, kPage, 0, 9, 34},
        {133, "结果", 393, 236, kPage, 0, 9, 35},
    };
    for (const DialogRow& r : rows) {
        SCOPED_TRACE(r.id);
        const DialogTemplate& d = Dialog(r.id);
        EXPECT_STREQ(d.caption, r.caption);
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
        EXPECT_EQ(d.cx, r.cx);
        EXPECT_EQ(d.cy, r.cy);
        EXPECT_EQ(d.style, r.style);
        EXPECT_EQ(d.exStyle, r.exStyle);
        EXPECT_STREQ(d.fontName, "宋体");
        EXPECT_EQ(d.pointSize, r.pointSize);
        EXPECT_EQ(d.controls.size(), r.controls);
    }
}

struct ControlRow {
    int dialog;
    std::size_t order; // 0-based template order
    ControlKind kind;
    int id;
    const char* text;
    int x, y, cx, cy;
    DWORD style; // WS_VISIBLE aside
};

constexpr DWORD kBtn = WS_TABSTOP;
constexpr DWORD kEdit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kRo = kEdit | ES_READONLY;
constexpr DWORD kRes = SS_LEFT | WS_GROUP;
constexpr auto P = ControlKind::PushButton;
constexpr auto E = ControlKind::Edit;
constexpr auto S = ControlKind::Static;

TEST(ResourceTable, SampleControls) {
    const ControlRow rows[] = {
        // criteria page: Close, Next, 7 labels, Compute, 12 fields, status field, status label
        {102, 0, P, IDCANCEL, "关闭", 271, 143, 50, 14, kBtn},
        {102, 1, P, 1000, "下一步", 271, 75, 50, 14, kBtn | WS_DISABLED},
        {102, 2, S, IDC_STATIC, "教育学习", 49, 17, 40, 8, SS_LEFT},
        {102, 5, S, IDC_STATIC, "权重", 226, 17, 40, 8, SS_LEFT},
        {102, 8, S, IDC_STATIC, "获得评价", 7, 109, 40, 8, SS_LEFT},
        {102, 9, P, 1001, "计算", 271, 7, 50, 14, kBtn},
        {102, 10, E, 1002, "", 49, 31, 40, 14, kRo},
        {102, 11, E, 1003, "", 101, 31, 40, 14, kEdit},
        {102, 16, E, 1008, "", 153, 66, 40, 14, kEdit},
        {102, 21, E, 1013, "", 205, 103, 40, 14, kRo},
        {102, 22, E, 1014, "", 72, 148, 174, 14, kRo},
        {102, 23, S, IDC_STATIC, "一致性检验结果", 7, 146, 54, 8, SS_LEFT},
        // education page
        {130, 0, P, IDCANCEL, "关闭", 270, 143, 50, 14, kBtn},
        {130, 1, P, IDOK, "下一步", 270, 75, 50, 14, kBtn | WS_DISABLED},
        {130, 2, S, IDC_STATIC, "作业成绩", 49, 17, 41, 8, SS_LEFT},
        {130, 5, S, IDC_STATIC, "权重", 226, 17, 31, 8, SS_LEFT},
        {130, 7, S, IDC_STATIC, "考试成绩", 7, 72, 41, 8, SS_LEFT},
        {130, 22, E, 1014, "", 72, 144, 174, 14, kRo},
        // practice page: Close, Next, Compute, 12 labels, 30 fields, status field
        {131, 2, P, 1001, "计算", 384, 7, 50, 14, kBtn},
        {131, 1, P, IDOK, "下一步", 384, 81, 50, 14, kBtn | WS_DISABLED},
        {131, 8, S, IDC_STATIC, "权重", 307, 14, 38, 8, SS_LEFT},
        {131, 13, S, IDC_STATIC, "纠错能力", 7, 132, 38, 8, SS_LEFT},
        {131, 14, S, IDC_STATIC, "一致性检验结果", 7, 159, 54, 8, SS_LEFT},
        {131, 15 + 12, E, 1014, "", 48, 82, 40, 14, kRo}, // cell (2, 0)
        {131, 15 + 16, E, 1018, "", 248, 82, 40, 14, kEdit},
        {131, 15 + 17, E, 1019, "", 298, 82, 40, 14, kRo}, // weight of row 2
        {131, 15 + 18, E, 1026, "", 48, 105, 40, 14, kRo}, // cell (3, 0)
        {131, 45, E, 1038, "", 70, 157, 267, 14, kRo},
        // appraisal page: Close, Next, Compute, 9 labels, 20 fields, status label, status field
        {132, 0, P, IDCANCEL, "关闭", 341, 131, 50, 14, kBtn},
        {132, 7, S, IDC_STATIC, "权重", 258, 15, 38, 8, SS_LEFT},
        {132, 12, E, 1002, "", 49, 33, 40, 14, kRo},
        {132, 17, E, 1007, "", 48, 56, 40, 14, kRo},
        {132, 13, E, 1003, "", 98, 33, 40, 14, kEdit},
        {132, 30, E, 1026, "", 198, 104, 40, 14, kRo}, // cell (3, 3)
        {132, 31, E, 1027, "", 249, 104, 40, 14, kRo},
        {132, 32, S, IDC_STATIC, "一致性检验结果", 7, 134, 54, 8, SS_LEFT},
        {132, 33, E, 1028, "", 70, 132, 254, 14, kRo},
        // result page
        {133, 0, P, IDOK, "结束", 336, 215, 50, 14, kBtn | BS_DEFPUSHBUTTON},
        {133, 1, P, 1001, "计算", 336, 7, 50, 14, kBtn},
        {133, 5, S, IDC_STATIC, "程序\n\n设计\n\n能力", 22, 97, 20, 46, kRes},
        {133, 7, S, IDC_STATIC, "实践经历", 63, 116, 41, 8, kRes},
        {133, 10, S, IDC_STATIC, "教育学历", 123, 54, 41, 8, kRes},
        {133, 18, S, IDC_STATIC, "获得证书", 123, 185, 41, 8, kRes},
        {133, 21, E, 1002, "", 169, 31, 40, 14, kEdit},
        {133, 26, E, 1007, "", 169, 113, 40, 14, kEdit},
        {133, 32, E, 1013, "", 267, 182, 40, 14, kEdit},
        {133, 33, E, 1014, "", 36, 215, 270, 14, kRo},
        {133, 34, S, IDC_STATIC, "结果", 7, 218, 16, 8, kRes},
        // About box
        {100, 0, ControlKind::Icon, IDC_STATIC, "", 11, 17, 20, 20, SS_ICON},
        {100, 1, S, IDC_STATIC, "Ostrel 1.0 版", 40, 10, 119, 8, SS_NOPREFIX | WS_GROUP},
        {100, 3, P, IDOK, "确定", 178, 7, 50, 14, WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    for (const ControlRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "template " << r.dialog << " control " << r.order);
        const auto controls = Dialog(r.dialog).controls;
        ASSERT_LT(r.order, controls.size());
        const ControlTemplate& c = controls[r.order];
        EXPECT_EQ(c.kind, r.kind);
        EXPECT_EQ(c.id, r.id);
        EXPECT_STREQ(c.text, r.text);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.cx, r.cx);
        EXPECT_EQ(c.cy, r.cy);
        EXPECT_EQ(c.style & ~WS_VISIBLE, r.style);
    }
    EXPECT_EQ(Dialog(100).controls[0].iconId, IDR_MAINFRAME);
}

TEST(ResourceTable, EveryControlIsVisibleAndHasText) {
    for (const DialogTemplate& d : OstrelResourceTable().dialogs)
        for (const ControlTemplate& c : d.controls) {
            EXPECT_NE(c.style & WS_VISIBLE, 0u) << d.id << " " << c.id;
            EXPECT_NE(c.text, nullptr) << d.id << " " << c.id;
        }
}

struct PageCase {
    int dialog;
    Node node;
    int nextId;
    int statusId;
};

// The grid in template order is bound cell by cell in row-major order, skips
// 1020-1025, and only the strict upper triangle is editable; the labels are
// the node's elements; Close comes first so it takes the first focus.
TEST(ResourceTable, ComparisonPageGrids) {
    const PageCase pages[] = {
        {IDD_CRITERIA, Node::Criteria, IDC_NEXT, 1014},
        {IDD_EDUCATION, Node::Education, IDOK, 1014},
        {IDD_PRACTICE, Node::Practice, IDOK, 1038},
        {IDD_APPRAISAL, Node::Appraisal, IDOK, 1028},
    };
    for (const PageCase& p : pages) {
        SCOPED_TRACE(p.dialog);
        const auto controls = Dialog(p.dialog).controls;
        const int n = NodeInfoOf(p.node).order;
        const auto elements = NodeElementLabels(p.node);

        ASSERT_FALSE(controls.empty());
        EXPECT_EQ(controls[0].id, IDCANCEL);
        EXPECT_EQ(controls[1].id, p.nextId);

        std::vector<const ControlTemplate*> grid;
        std::vector<std::string> labels;
        int statusFields = 0;
        for (const ControlTemplate& c : controls) {
            if (c.kind == ControlKind::Edit && c.id != p.statusId)
                grid.push_back(&c);
            if (c.kind == ControlKind::Edit && c.id == p.statusId)
                ++statusFields;
            if (c.kind == ControlKind::Static)
                labels.push_back(c.text);
        }
        EXPECT_EQ(statusFields, 1);
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(n * (n + 1)));
        for (int k = 0; k < n * (n + 1); ++k) {
            const ControlTemplate& c = *grid[k];
            const int i = k / (n + 1), j = k % (n + 1);
            EXPECT_EQ(c.id, k <= 17 ? 1002 + k : 1008 + k) << "cell " << k;
            EXPECT_FALSE(c.id >= 1020 && c.id <= 1025) << "cell " << k;
            const bool editable = i < j && j < n;
            EXPECT_EQ((c.style & ES_READONLY) == 0, editable) << "cell " << k;
            if (j > 0) {
                EXPECT_GT(c.x, grid[k - 1]->x) << "cell " << k;
            }
            if (i > 0) {
                EXPECT_GT(c.y, grid[k - n - 1]->y) << "cell " << k;
            }
        }
        EXPECT_EQ(StatusControlId(n), p.statusId);

        // Column labels, the weight heading, row labels, the status label.
        std::vector<std::string> expected(elements.begin(), elements.end());
        expected.push_back(kWeightLabel);
        expected.insert(expected.end(), elements.begin(), elements.end());
        expected.push_back("一致性检验结果");
        std::sort(expected.begin(), expected.end());
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(labels, expected);
    }
    EXPECT_EQ(CellControlId(5, 3, 0), 1026);
    EXPECT_EQ(CellControlId(4, 3, 2), 1019);
    EXPECT_EQ(CellControlId(4, 3, 3), 1026);
}

// A PNG's IHDR gives width and height; a palette image (colour type 3) keeps
// its colours in PLTE, three bytes each.
struct PngFacts {
    unsigned width = 0, height = 0, colourType = 0, paletteEntries = 0;
};

unsigned Be32(const unsigned char* p) {
    return (unsigned{p[0]} << 24) | (unsigned{p[1]} << 16) | (unsigned{p[2]} << 8) | p[3];
}

PngFacts ReadPng(std::span<const unsigned char> png) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngFacts f;
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0)
        return f;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const unsigned length = Be32(&png[at]);
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        if (at + 12 + length > png.size())
            break;
        const unsigned char* data = &png[at + 8];
        if (type == "IHDR") {
            f.width = Be32(data);
            f.height = Be32(data + 4);
            f.colourType = data[9];
        } else if (type == "PLTE") {
            f.paletteEntries = length / 3;
        }
        at += 12 + length;
    }
    return f;
}

// The classic pair first, in 16 colours, then the larger images that a
// scaled screen draws.
TEST(ResourceTable, IconImagesFromSixteenToTwoHundredFiftySixPixels) {
    const IconResource* icon = AfxFindIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    const int sizes[] = {32, 16, 48, 64, 128, 256};
    ASSERT_EQ(icon->images.size(), std::size(sizes));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const IconImage& image = icon->images[i];
        SCOPED_TRACE(image.size);
        EXPECT_EQ(image.size, sizes[i]);
        const PngFacts f = ReadPng(image.bytes);
        EXPECT_EQ(f.width, static_cast<unsigned>(sizes[i]));
        EXPECT_EQ(f.height, static_cast<unsigned>(sizes[i]));
        if (sizes[i] <= 32) {
            EXPECT_EQ(f.colourType, 3u);
            EXPECT_GE(f.paletteEntries, 2u);
            EXPECT_LE(f.paletteEntries, 16u);
        } else {
            EXPECT_EQ(f.colourType, 6u); // RGBA, anti-aliased
        }
    }
}

const AccessibleControl* Accessible(int dialogId, int controlId) {
    const AccessibleDialog* d = AfxFindAccessibleDialog(dialogId);
    if (!d)
        return nullptr;
    for (const AccessibleControl& c : d->controls)
        if (c.id == controlId)
            return &c;
    return nullptr;
}

// Every edit field of every template has a name a screen reader can read,
// and a label named as its buddy stands on the same template with that text.
TEST(ResourceTable, EveryFieldHasAnAccessibleName) {
    for (const DialogTemplate& d : AfxGetResourceTable().dialogs) {
        for (const ControlTemplate& c : d.controls) {
            if (c.kind != ControlKind::Edit)
                continue;
            SCOPED_TRACE(std::to_string(d.id) + "/" + std::to_string(c.id));
            const AccessibleControl* a = Accessible(d.id, c.id);
            ASSERT_NE(a, nullptr);
            ASSERT_NE(a->name, nullptr);
            EXPECT_GT(std::strlen(a->name), 0u);
            if (a->label >= 0) {
                ASSERT_LT(static_cast<std::size_t>(a->label), d.controls.size());
                const ControlTemplate& label = d.controls[static_cast<std::size_t>(a->label)];
                EXPECT_EQ(label.kind, ControlKind::Static);
                EXPECT_STREQ(label.text, a->name);
            }
        }
    }
}

struct AccessibleRow {
    int dialog, control;
    const char* name;
    const char* description; // nullptr: none
    const char* label;       // the buddy's text; nullptr: none
    bool live;               // its new texts announced
};

TEST(ResourceTable, AccessibleNamesByTheLabels) {
    const AccessibleRow rows[] = {
        {102, 1003, "教育学习 对 实践经历", nullptr, nullptr, false},
        {102, 1002, "教育学习 对 教育学习", nullptr, nullptr,
         false}, // the diagonal: fixed, not computed
        {102, 1006, "实践经历 对 教育学习", "由计算填写", nullptr, false},
        {102, 1013, "获得评价 权重", "由计算填写", nullptr, false},
        {102, 1014, "一致性检验结果", "由计算填写", "一致性检验结果", true},
        {130, 1004, "作业成绩 对 教育学历", nullptr, nullptr, false},
        {131, 1026, "出错几率 对 实践次数", "由计算填写", nullptr,
         false}, // cell 18, after the id gap
        {131, 1037, "纠错能力 权重", "由计算填写", nullptr, false},
        {131, 1038, "一致性检验结果", "由计算填写", "一致性检验结果", true},
        {132, 1027, "获得奖励 权重", "由计算填写", nullptr, false},
        {132, 1028, "一致性检验结果", "由计算填写", "一致性检验结果", true},
        {133, 1002, "作业成绩", "分数，0–1000", "作业成绩", false},
        {133, 1004, "教育学历", "分数，0–1000", "教育学历", false},
        {133, 1013, "获得奖励", "分数，0–1000", "获得奖励", false},
        {133, 1014, "结果", "由计算填写", "结果", true},
    };
    for (const AccessibleRow& r : rows) {
        SCOPED_TRACE(std::to_string(r.dialog) + "/" + std::to_string(r.control));
        const AccessibleControl* a = Accessible(r.dialog, r.control);
        ASSERT_NE(a, nullptr);
        EXPECT_STREQ(a->name, r.name);
        if (r.description)
            EXPECT_STREQ(a->description, r.description);
        else
            EXPECT_EQ(a->description, nullptr);
        if (r.label)
            EXPECT_STREQ(Dialog(r.dialog).controls[static_cast<std::size_t>(a->label)].text,
                         r.label);
        else
            EXPECT_EQ(a->label, -1);
        EXPECT_EQ(a->live, r.live);
    }
    // The splash, which has no caption, is read by the program's name.
    ASSERT_NE(AfxFindAccessibleDialog(IDD_SPLASH), nullptr);
    EXPECT_STREQ(AfxFindAccessibleDialog(IDD_SPLASH)->name, "Ostrel");
}

} // namespace
