// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The four comparison pages as a first-time user meets them, in real windows
// through the scripted user: every judgement says in words what it means,
// its context menu offers the scale's values, an edit updates the mirrored
// cell and marks the weights as stale, and read-only fields show their start.
#include "DialogTesting.h"

#include "dialogs/AppraisalDlg.h"
#include "dialogs/ComparisonPage.h"
#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/PracticeDlg.h"
#include "engine/NumberText.h"
#include "engine/VerbalScale.h"
#include "framework/testing/ScriptedUser.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using afxtest::ScriptedUser;
using dialogtest::FieldText;

namespace {

template <class Dlg, Node kNode, int kNextId> struct PageKind {
    using Dialog = Dlg;
    static constexpr Node node = kNode;
    static constexpr int n = kOrderOf<kNode>;
    static constexpr int nextId = kNextId;
};

using Criteria = PageKind<CCriteriaDlg, Node::Criteria, IDC_NEXT>;
using Education = PageKind<CEducationDlg, Node::Education, IDOK>;
using Practice = PageKind<CPracticeDlg, Node::Practice, IDOK>;
using Appraisal = PageKind<CAppraisalDlg, Node::Appraisal, IDOK>;

template <class Kind> class CellWords : public testing::Test {
protected:
    static constexpr int n = Kind::n;
    static constexpr Node node = Kind::node;
    void SetUp() override { theApp.m_model.Reset(); }
    void TearDown() override { theApp.m_model.Reset(); }

    static int Id(int i, int j) { return CellControlId(n, i, j); }
    static std::string Label(int i) { return NodeElementLabels(node)[static_cast<std::size_t>(i)]; }

    // Compute, with the notice the main window shows first.
    static void Compute(ScriptedUser& user) {
        user.Click(IDC_COMPUTE);
        if (node == Node::Criteria)
            user.AnswerBox();
    }

    // What a cell holding `text` says, both to the eye and to a screen reader.
    static void ExpectWords(CWnd& page, int i, int j, const std::string& text) {
        const std::string words = JudgementDescription(node, i, j, text);
        EXPECT_EQ(afxtest::ToolTipOf(page, Id(i, j)), words);
        EXPECT_EQ(afxtest::AccessibleDescriptionOf(page, Id(i, j)), words);
    }

    static void ExpectWeightsStale(CWnd& page, bool stale) {
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("weight " + std::to_string(i));
            EXPECT_EQ(afxtest::TextIsGrayed(page, Id(i, n)), stale);
            EXPECT_EQ(afxtest::AccessibleDescriptionOf(page, Id(i, n)),
                      stale ? "已过期，请重新计算" : "由计算填写");
            // Still a number, so the next Compute reads it as every field.
            EXPECT_EQ(ReadNumberOrFraction(FieldText(page, Id(i, n))).status, NumberStatus::Number);
        }
    }
};

using PageKinds = testing::Types<Criteria, Education, Practice, Appraisal>;
TYPED_TEST_SUITE(CellWords, PageKinds);

} // namespace

// Each judgement of each page speaks of its own pair, from the text the
// page opens with and then as the user types: every value of the scale, a
// fraction, full-width digits, values off the scale and text that is none.
TYPED_TEST(CellWords, EveryValueOnEveryPairInWordsAsTyped) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    std::vector<std::string> texts;
    for (const int step : kScaleSteps)
        texts.push_back(ScaleStepText(step));
    for (const char* other : {"0.5", "0.75", "12", "abc", ""})
        texts.emplace_back(other);
    user.Check([](CWnd& page) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                TestFixture::ExpectWords(page, i, j, FieldText(page, TestFixture::Id(i, j)));
    });
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (const std::string& text : texts)
                user.Type(TestFixture::Id(i, j), text).Check([=](CWnd& page) {
                    SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j) + " \"" + text + "\"");
                    TestFixture::ExpectWords(page, i, j, text);
                });
    // The pair's names in the words, the favoured one first.
    user.Type(TestFixture::Id(0, n - 1), "7").Check([](CWnd& page) {
        EXPECT_EQ(afxtest::ToolTipOf(page, TestFixture::Id(0, n - 1)),
                  TestFixture::Label(0) + " 比 " + TestFixture::Label(n - 1) +
                      " 强烈重要（7）。标度 1/9–9，可输入分数，如 1/3");
    });
    user.Type(TestFixture::Id(0, n - 1), "１／７").Check([](CWnd& page) {
        EXPECT_EQ(afxtest::ToolTipOf(page, TestFixture::Id(0, n - 1)),
                  TestFixture::Label(n - 1) + " 比 " + TestFixture::Label(0) +
                      " 强烈重要（7）。标度 1/9–9，可输入分数，如 1/3");
    });
    user.Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The menu lists the seventeen values with their words above the field's own
// entries, the value that stands checked; a value chosen is typed into the
// cell as an edit (mirror, stale weights, undo), and Compute reads it.
TYPED_TEST(CellWords, MenuTypesWhatItShowsAndComputeReadsIt) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    const int first = TestFixture::Id(0, 1);
    const int last = TestFixture::Id(n - 2, n - 1);
    const std::string a = TestFixture::Label(0), b = TestFixture::Label(1);
    user.OpenContextMenu(first)
        .CheckMenu([&](const std::vector<ScriptedUser::MenuEntry>& entries) {
            ASSERT_GT(entries.size(), kScaleSteps.size() + 5);
            for (std::size_t k = 0; k < kScaleSteps.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(entries[k].text, ScaleStepWords(a, b, kScaleSteps[k]));
                EXPECT_EQ(entries[k].key, ScaleStepText(kScaleSteps[k]));
                // Every page's default has 2 here.
                EXPECT_EQ(entries[k].checked, kScaleSteps[k] == 2);
            }
            EXPECT_EQ(entries.front().text, a + " 比 " + b + " 极端重要");
            EXPECT_EQ(entries[kScaleSteps.size() - 1].text, b + " 比 " + a + " 极端重要");
            EXPECT_TRUE(entries[kScaleSteps.size()].separator);
            // The field's own entries follow: copy and select all among them.
            bool copy = false, selectAll = false;
            for (std::size_t k = kScaleSteps.size() + 1; k < entries.size(); ++k) {
                copy = copy || entries[k].key == "Ctrl+C";
                selectAll = selectAll || entries[k].key == "Ctrl+A";
            }
            EXPECT_TRUE(copy && selectAll);
        })
        .ChooseMenuEntry(a + " 比 " + b + " 明显重要")
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, first), "5");
            EXPECT_EQ(FieldText(page, TestFixture::Id(1, 0)), "0.2");
            TestFixture::ExpectWords(page, 0, 1, "5");
            TestFixture::ExpectWeightsStale(page, true);
            EXPECT_EQ(afxtest::FocusedControlId(), first);
        })
        // The field's undo takes the choice back, as an edit.
        .PressKey("Ctrl+Z")
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, first), "2");
            EXPECT_EQ(FieldText(page, TestFixture::Id(1, 0)), "0.5");
        })
        .OpenContextMenu(first)
        .ChooseMenuEntry(a + " 比 " + b + " 明显重要")
        .OpenContextMenu(last)
        .ChooseMenuEntry(TestFixture::Label(n - 1) + " 比 " + TestFixture::Label(n - 2) +
                         " 稍微重要")
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, last), "1/3");
            EXPECT_EQ(FieldText(page, TestFixture::Id(n - 1, n - 2)), "3");
        });
    TestFixture::Compute(user);
    user.Check([&](CWnd& page) {
            const NodeArrays node = NodeArraysOf(theApp.m_model, TestFixture::node);
            EXPECT_EQ(node.matrix[1], 5.0);
            EXPECT_EQ(node.matrix[(n - 2) * n + n - 1], 1.0 / 3);
            TestFixture::ExpectWeightsStale(page, false);
            EXPECT_NE(FieldText(page, StatusControlId(n)), "");
        })
        // The menu of a read-only cell is the field's own.
        .OpenContextMenu(TestFixture::Id(1, 0))
        .CheckMenu([](const std::vector<ScriptedUser::MenuEntry>& entries) {
            ASSERT_FALSE(entries.empty());
            for (const auto& entry : entries)
                EXPECT_EQ(entry.text.find("重要"), std::string::npos) << entry.text;
        })
        .CloseMenu()
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// After a Compute an edit shows the reciprocal a Compute would show in the
// mirror (only for a judgement in range) and greys the weights, which keep a
// number's text; the next Compute reads every field and the weights stand.
TYPED_TEST(CellWords, EditUpdatesMirrorAndMarksWeightsStale) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    const int cell = TestFixture::Id(0, n - 1);
    const int mirror = TestFixture::Id(n - 1, 0);
    std::vector<std::string> weights;
    TestFixture::Compute(user);
    user.Check([&](CWnd& page) {
            TestFixture::ExpectWeightsStale(page, false);
            for (int i = 0; i < n; ++i)
                weights.push_back(FieldText(page, TestFixture::Id(i, n)));
        })
        .Type(cell, "4")
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, mirror), "0.25");
            TestFixture::ExpectWeightsStale(page, true);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(FieldText(page, TestFixture::Id(i, n)), weights[i]);
            EXPECT_EQ(FieldText(page, StatusControlId(n)), "");
            EXPECT_FALSE(page.GetDlgItem(TypeParam::nextId)->IsWindowEnabled());
        });
    // Text that is no judgement in range leaves the mirror as it was.
    for (const char* text : {"abc", "5000", "0", ""})
        user.Type(cell, text).Check([text, mirror](CWnd& page) {
            SCOPED_TRACE(text);
            EXPECT_EQ(FieldText(page, mirror), "0.25");
        });
    user.Type(cell, "1/8")
        .Check([&](CWnd& page) { EXPECT_EQ(FieldText(page, mirror), "8"); })
        .Type(cell, "３")
        .Check([&](CWnd& page) { EXPECT_EQ(FieldText(page, mirror), FormatNumber(1.0 / 3)); })
        .Type(cell, "1000")
        .Check([&](CWnd& page) { EXPECT_EQ(FieldText(page, mirror), "0.001"); });
    TestFixture::Compute(user);
    user.Check([&](CWnd& page) {
            TestFixture::ExpectWeightsStale(page, false);
            EXPECT_EQ(FieldText(page, mirror), "0.001");
            const NodeArrays node = NodeArraysOf(theApp.m_model, TestFixture::node);
            EXPECT_EQ(node.matrix[n - 1], 1000.0);
            EXPECT_EQ(FieldText(page, TestFixture::Id(0, n)), FormatNumber(node.weights[0]));
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Only the notice of the main window's two Computes: nothing was refused.
    EXPECT_EQ(user.Boxes().size(), TestFixture::node == Node::Criteria ? 2u : 0u);
}

// A read-only field shows its start once the focus has passed through it and
// after the program writes it, and its tooltip shows every digit.
TEST(ReadOnlyFields, ShowTheirStartAndEveryDigitInTheTooltip) {
    theApp.m_model.Reset();
    CEducationDlg dlg;
    ScriptedUser user;
    const int weight = CellControlId(3, 0, 3);
    const int mirror = CellControlId(3, 1, 0);
    user.Type(CellControlId(3, 0, 1), "3")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, mirror), FormatNumber(1.0 / 3));
            for (const int id : {weight, mirror}) {
                EXPECT_EQ(afxtest::CursorPositionOf(page, id), 0);
                EXPECT_EQ(afxtest::ToolTipOf(page, id), FieldText(page, id));
            }
            page.GetDlgItem(CellControlId(3, 0, 2))->SetFocus();
        })
        // Through the weight and the mirror below the diagonal, as Tab goes.
        .PressTab()
        .Check([&](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), weight); })
        .PressTab()
        .Check([&](CWnd& page) {
            EXPECT_EQ(afxtest::FocusedControlId(), mirror);
            EXPECT_EQ(afxtest::CursorPositionOf(page, weight), 0);
        })
        .PressTab()
        .Check([&](CWnd& page) {
            EXPECT_EQ(afxtest::CursorPositionOf(page, mirror), 0);
            page.GetDlgItem(weight)->SetFocus();
            page.GetDlgItem(weight)->SetSel(0, -1);
        })
        // Its own menu keeps the selection for 复制 to copy.
        .OpenContextMenu(weight)
        .CheckMenu([&](const std::vector<ScriptedUser::MenuEntry>& entries) {
            ASSERT_FALSE(entries.empty());
            EXPECT_EQ(afxtest::SelectedText(*afxtest::InnermostWindow(), weight),
                      FormatNumber(theApp.m_model.m_educationWeights[0]));
        })
        .CloseMenu()
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    theApp.m_model.Reset();
}

// The menu from the keyboard: Shift+F10 and the Menu key in the focused cell,
// which is the page's first judgement from the start.
TEST(CellMenu, OpensFromTheKeyboard) {
    theApp.m_model.Reset();
    CCriteriaDlg dlg;
    ScriptedUser user;
    const int first = CellControlId(3, 0, 1);
    auto valuesFirst = [](const std::vector<ScriptedUser::MenuEntry>& entries) {
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().text, "教育学习 比 实践经历 极端重要");
    };
    user.PressKey("Shift+F10")
        .CheckMenu(valuesFirst)
        .ChooseMenuEntry("实践经历 比 教育学习 稍微重要")
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, first), "1/3");
            EXPECT_EQ(FieldText(page, CellControlId(3, 1, 0)), "3");
        })
        .PressKey("Menu")
        .CheckMenu(valuesFirst)
        .CloseMenu()
        .Check([&](CWnd& page) { EXPECT_EQ(FieldText(page, first), "1/3"); })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
