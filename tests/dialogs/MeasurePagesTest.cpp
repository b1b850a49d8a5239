// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The education, practice and appraisal pages in real windows, driven
// through their widgets by the scripted user: defaults, Compute, the read
// failures, the field binding across the unused ids, Next and Close.
#include "DialogTesting.h"

#include "dialogs/AppraisalDlg.h"
#include "dialogs/ComparisonPage.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/PracticeDlg.h"

#include "engine/NumberText.h"
#include "framework/testing/ScriptedUser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

using afxtest::BoxRecord;
using afxtest::ScriptedUser;

namespace {

using dialogtest::ModelContents;

constexpr const char* kRangeMessage = "请输入一个介于 0.001 和 1000 之间的数。";
constexpr const char* kNumberMessage = "请输入一个数字。";

template <class Dlg, Node kNode, int kLastUpperId> struct PageKind {
    using Dialog = Dlg;
    static constexpr Node node = kNode;
    static constexpr int n = kOrderOf<kNode>;
    // The field of the last judgement, (n - 2, n - 1): on the practice page
    // it lies past the unused ids.
    static constexpr int lastUpperId = kLastUpperId;
};

using Education = PageKind<CEducationDlg, Node::Education, 1008>;
using Practice = PageKind<CPracticeDlg, Node::Practice, 1030>;
using Appraisal = PageKind<CAppraisalDlg, Node::Appraisal, 1015>;

std::string NameOf(Node node) {
    switch (node) {
    case Node::Criteria:
        return "criteria";
    case Node::Education:
        return "education";
    case Node::Practice:
        return "practice";
    case Node::Appraisal:
        return "appraisal";
    }
    return "?";
}

std::string FieldText(CWnd& page, int id) {
    CString text;
    page.GetDlgItem(id)->GetWindowText(text);
    return text.Str();
}

bool NextEnabled(CWnd& page) {
    return page.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE;
}

template <class Kind> class MeasurePage : public testing::Test {
protected:
    static constexpr int n = Kind::n;
    void SetUp() override { theApp.m_model.Reset(); }

    NodeArrays Arrays() const { return NodeArraysOf(theApp.m_model, Kind::node); }

    static int Id(int i, int j) { return CellControlId(n, i, j); }
    static int StatusId() { return StatusControlId(n); }

    // Types `text` into every judgement field.
    static void TypeAllUpper(ScriptedUser& user, const std::string& text) {
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                user.Type(Id(i, j), text);
    }
};

using PageKinds = testing::Types<Education, Practice, Appraisal>;
TYPED_TEST_SUITE(MeasurePage, PageKinds);

} // namespace

TYPED_TEST(MeasurePage, DefaultsOpenThenComputeAsInconsistentWithReciprocalsAndWeights) {
    constexpr int n = TestFixture::n;
    // The judgements of the page's default grid, row by row above the diagonal.
    const std::vector<double> upper = n == 3   ? std::vector<double>{2, 3, 4}
                                      : n == 4 ? std::vector<double>{2, 3, 4, 5, 6, 7}
                                               : std::vector<double>{2, 3, 4, 5, 5, 6, 7, 8, 9, 10};
    // A measure page works on its own node: the criteria node is left alone.
    NodeArrays criteria = NodeArraysOf(theApp.m_model, Node::Criteria);
    criteria.weights[0] = 0.25;
    criteria.matrix[4] = 7;

    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    user.Check([&](CWnd& page) {
            std::size_t k = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= n; ++j) {
                    SCOPED_TRACE("cell (" + std::to_string(i) + ", " + std::to_string(j) + ")");
                    const int id = TestFixture::Id(i, j);
                    if (i == j)
                        EXPECT_EQ(FieldText(page, id), "1");
                    else if (i < j && j < n)
                        EXPECT_EQ(FieldText(page, id), FormatNumber(upper[k++]));
                    else
                        EXPECT_EQ(FieldText(page, id), "0.1");
                }
            EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "");
            EXPECT_FALSE(NextEnabled(page));
            // The first judgement takes the first digit typed.
            EXPECT_EQ(afxtest::FocusedControlId(), TestFixture::Id(0, 1));
            EXPECT_EQ(afxtest::SelectedText(page, TestFixture::Id(0, 1)), "2");
        })
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "不满足一致性。");
            EXPECT_FALSE(NextEnabled(page));
            const NodeArrays node = this->Arrays();
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < i; ++j) {
                    SCOPED_TRACE("lower (" + std::to_string(i) + ", " + std::to_string(j) + ")");
                    EXPECT_EQ(node.matrix[i * n + j], 1.0 / node.matrix[j * n + i]);
                    EXPECT_EQ(FieldText(page, TestFixture::Id(i, j)),
                              FormatNumber(node.matrix[i * n + j]));
                }
                EXPECT_EQ(FieldText(page, TestFixture::Id(i, n)), FormatNumber(node.weights[i]));
            }
            std::size_t k = 0;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    EXPECT_EQ(node.matrix[i * n + j], upper[k++]);
            if constexpr (n == 3) {
                EXPECT_EQ(FieldText(page, TestFixture::Id(1, 0)), "0.5");
                EXPECT_EQ(FieldText(page, TestFixture::Id(2, 0)), "0.3333333333333333");
                EXPECT_EQ(FieldText(page, TestFixture::Id(2, 1)), "0.25");
                EXPECT_NEAR(node.weights[0], 0.51, 0.005);
                EXPECT_NEAR(node.weights[1], 0.36, 0.005);
                EXPECT_NEAR(node.weights[2], 0.13, 0.005);
            }
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(user.Boxes().empty());
    EXPECT_EQ(criteria.weights[0], 0.25);
    EXPECT_EQ(criteria.matrix[4], 7);
}

TYPED_TEST(MeasurePage, AllOnesGiveEqualWeightsAndNextFollowsTheLastCompute) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    TestFixture::TypeAllUpper(user, "1");
    user.Click(IDC_COMPUTE).Check([&](CWnd& page) {
        EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "验证成功。");
        EXPECT_TRUE(NextEnabled(page));
        const NodeArrays node = this->Arrays();
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(node.weights[i], 1.0 / n, 1e-15);
            EXPECT_EQ(FieldText(page, TestFixture::Id(i, n)), FormatNumber(node.weights[i]));
            for (int j = 0; j < i; ++j)
                EXPECT_EQ(FieldText(page, TestFixture::Id(i, j)), "1");
        }
    });
    // Every Compute that gets past the read decides Next afresh.
    user.Type(TestFixture::Id(0, 1), "9")
        .Type(TestFixture::Id(0, n - 1), "0.111")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "不满足一致性。");
            EXPECT_FALSE(NextEnabled(page));
        });
    TestFixture::TypeAllUpper(user, "1");
    user.Click(IDC_COMPUTE).Check([&](CWnd& page) { EXPECT_TRUE(NextEnabled(page)); }).Click(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.Boxes().empty());
}

TYPED_TEST(MeasurePage, ReadFailuresReportTheFieldAndChangeNothing) {
    constexpr int n = TestFixture::n;
    const int field = TypeParam::lastUpperId;
    ASSERT_EQ(field, TestFixture::Id(n - 2, n - 1));
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"0", kRangeMessage},   {"-2", kRangeMessage},   {"1000.0001", kRangeMessage},
        {"1e9", kRangeMessage}, {"abc", kNumberMessage}, {"0,5", kNumberMessage},
        {"", kNumberMessage},   {"2x", kNumberMessage},  {"nan", kNumberMessage},
    };

    typename TypeParam::Dialog dlg;
    std::vector<double> before;
    ScriptedUser user;
    // Each bad text once on a page that has not computed yet and once after
    // a successful Compute: the model does not move. After the Compute the
    // edit itself has taken the status away and disabled Next, and the
    // refused read leaves them so.
    auto expectRefused = [&](const char* text, const char* message, const char* status,
                             bool nextEnabled) {
        user.Type(field, text)
            .Check([&](CWnd&) { before = ModelContents(); })
            .Click(IDC_COMPUTE)
            .AnswerBox([&dlg, message, text](const BoxRecord& box) {
                EXPECT_EQ(box.text, message) << "text \"" << text << "\"";
                EXPECT_EQ(box.owner, dlg.GetSafeHwnd());
            })
            .Check([&, text, status, nextEnabled](CWnd& page) {
                SCOPED_TRACE(std::string("text \"") + text + "\"");
                EXPECT_EQ(afxtest::FocusedControlId(), field);
                EXPECT_EQ(FieldText(page, TestFixture::StatusId()), status);
                EXPECT_EQ(NextEnabled(page), nextEnabled);
                EXPECT_EQ(ModelContents(), before);
                EXPECT_EQ(FieldText(page, field), text);
            });
    };
    for (const auto& b : bad)
        expectRefused(b.text, b.message, "", false);
    TestFixture::TypeAllUpper(user, "1");
    user.Click(IDC_COMPUTE);
    for (const auto& b : bad)
        expectRefused(b.text, b.message, "", false);
    user.Check([&](CWnd&) {
            const NodeArrays node = this->Arrays();
            for (int k = 0; k < n * n; ++k)
                EXPECT_EQ(node.matrix[k], 1.0);
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(user.Boxes().size(), 2 * std::size(bad));
}

TYPED_TEST(MeasurePage, BoundsAreInclusiveAndMirrorIntoEachOtherAcrossComputes) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    std::vector<double> first;
    std::vector<std::string> firstTexts;
    auto allTexts = [](CWnd& page) {
        std::vector<std::string> texts;
        for (int k = 0; k <= n * (n + 1); ++k)
            texts.push_back(FieldText(page, CellControlId(k)));
        return texts;
    };
    ScriptedUser user;
    user.Type(TestFixture::Id(0, 1), "0.001")
        .Type(TestFixture::Id(0, n - 1), "1000")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, TestFixture::Id(1, 0)), "1000");
            EXPECT_EQ(FieldText(page, TestFixture::Id(n - 1, 0)), "0.001");
            first = ModelContents();
            firstTexts = allTexts(page);
        })
        // The mirrored values pass the next read, and the same entries give
        // the same page and model again.
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(ModelContents(), first);
            EXPECT_EQ(allTexts(page), firstTexts);
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(user.Boxes().empty());
}

// Enter in a field presses Next only while Next is enabled: before any
// Compute and after one that found the matrix inconsistent it does nothing,
// so the page cannot be left with its weights unchecked.
TYPED_TEST(MeasurePage, EnterInAFieldEndsThePageOnlyOnceNextIsEnabled) {
    constexpr int n = TestFixture::n;
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    auto stillOpenWithNoWeights = [&](CWnd& page) {
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_EQ(afxtest::InnermostWindow(), &page);
        const NodeArrays node = this->Arrays();
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(node.weights[i], 0) << i;
    };
    user.Type(TestFixture::Id(0, 1), "3")
        .PressEnter()
        .Check(stillOpenWithNoWeights)
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "不满足一致性。");
        })
        .Type(TestFixture::Id(0, 1), "2")
        .PressEnter()
        .Check([&](CWnd& page) {
            EXPECT_TRUE(page.IsWindowVisible());
            EXPECT_FALSE(NextEnabled(page));
        });
    // From the first grid field after Compute (Tab, so nothing is edited).
    TestFixture::TypeAllUpper(user, "1");
    user.Click(IDC_COMPUTE).PressTab().PressEnter();
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.Boxes().empty());
    EXPECT_NEAR(this->Arrays().weights[0], 1.0 / n, 1e-15);
}

TYPED_TEST(MeasurePage, NextReadsEveryFieldAndEndsWithOkCloseReadsNothing) {
    constexpr int n = TestFixture::n;
    {
        typename TypeParam::Dialog dlg;
        std::vector<double> computed;
        ScriptedUser user;
        TestFixture::TypeAllUpper(user, "1");
        user.Click(IDC_COMPUTE)
            .Check([&](CWnd&) { computed = ModelContents(); })
            // An edit after Compute takes Next away until a Compute of
            // what the page now holds; Next then reads the page and leaves
            // the model as that Compute left it.
            .Type(TestFixture::Id(0, 1), "abc")
            .Check([&](CWnd& page) {
                EXPECT_FALSE(NextEnabled(page));
                EXPECT_EQ(FieldText(page, TestFixture::StatusId()), "");
            })
            .Type(TestFixture::Id(0, 1), "1")
            .Click(IDC_COMPUTE)
            .Click(IDOK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_cells[0][1], 1);
        EXPECT_EQ(ModelContents(), computed);
        EXPECT_TRUE(user.Boxes().empty());
    }
    {
        typename TypeParam::Dialog dlg;
        const double lastDefault = dlg.m_cells[0][n - 1];
        ScriptedUser user;
        user.Type(TestFixture::Id(0, 1), "abc")
            .Type(TestFixture::Id(0, n - 1), "9.5")
            .Click(IDCANCEL);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(user.Boxes().empty());
        EXPECT_EQ(dlg.m_cells[0][1], 2);
        EXPECT_EQ(dlg.m_cells[0][n - 1], lastDefault);
    }
}

TYPED_TEST(MeasurePage, Screenshots) {
    const std::string name = NameOf(TypeParam::node);
    typename TypeParam::Dialog dlg;
    ScriptedUser user;
    user.Snapshot(name + "-open.png")
        .Click(IDC_COMPUTE)
        .Snapshot(name + "-computed.png")
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(std::filesystem::exists(name + "-computed.png"));
}

// A consistent matrix whose small weights fall below the fields' lower
// bound: shown all the same, and from then on every read of the page stops
// at the first such weight, so Next can no longer end the page.
TEST(EducationPage, WeightBelowTheBoundIsShownThenBlocksEveryRead) {
    theApp.m_model.Reset();
    CEducationDlg dlg;
    const int firstSmallWeight = CellControlId(3, 1, 3);
    std::vector<double> computed;
    ScriptedUser user;
    user.Type(CellControlId(3, 0, 1), "1000")
        .Type(CellControlId(3, 0, 2), "1000")
        .Type(CellControlId(3, 1, 2), "1")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_EDUCATION), "验证成功。");
            EXPECT_TRUE(NextEnabled(page));
            const double* w = theApp.m_model.m_educationWeights;
            EXPECT_NEAR(w[0], 1000.0 / 1002, 1e-15);
            EXPECT_NEAR(w[1], 1.0 / 1002, 1e-15);
            EXPECT_NEAR(w[2], 1.0 / 1002, 1e-15);
            EXPECT_LT(w[1], kCellMin);
            EXPECT_EQ(FieldText(page, firstSmallWeight), FormatNumber(w[1]));
            EXPECT_EQ(FieldText(page, CellControlId(3, 2, 3)), FormatNumber(w[2]));
            computed = ModelContents();
        })
        .Click(IDC_COMPUTE)
        .AnswerBox([](const BoxRecord& box) { EXPECT_EQ(box.text, kRangeMessage); })
        .Check([&](CWnd& page) {
            EXPECT_EQ(afxtest::FocusedControlId(), firstSmallWeight);
            EXPECT_EQ(FieldText(page, IDC_STATUS_EDUCATION), "验证成功。");
            EXPECT_TRUE(NextEnabled(page));
            EXPECT_EQ(ModelContents(), computed);
        })
        .Click(IDOK)
        .AnswerBox([](const BoxRecord& box) { EXPECT_EQ(box.text, kRangeMessage); })
        // Changing the judgements does not help: the read stops before it
        // gets to compute anything, and the edit has taken Next away.
        .Type(CellControlId(3, 0, 1), "1")
        .Click(IDC_COMPUTE)
        .AnswerBox([](const BoxRecord& box) { EXPECT_EQ(box.text, kRangeMessage); })
        .Check([&](CWnd& page) {
            EXPECT_EQ(afxtest::FocusedControlId(), firstSmallWeight);
            EXPECT_FALSE(NextEnabled(page));
            EXPECT_EQ(ModelContents(), computed);
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(user.Boxes().size(), 3u);
}

// The grid's ids skip 1020 to 1025: the cell after 1019 is bound to 1026.
TEST(PracticePage, CellAfter1019IsBoundTo1026) {
    theApp.m_model.Reset();
    CPracticeDlg dlg;
    ScriptedUser user;
    user.Type(1030, "0.5") // cell (3, 4), past the gap
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(page.GetDlgItem(1020), nullptr);
            EXPECT_EQ(page.GetDlgItem(1025), nullptr);
            const double* w = theApp.m_model.m_practiceWeights;
            EXPECT_EQ(theApp.m_model.m_practiceMatrix[3 * 5 + 4], 0.5);
            EXPECT_EQ(theApp.m_model.m_practiceMatrix[4 * 5 + 3], 2);
            EXPECT_EQ(FieldText(page, 1019), FormatNumber(w[2])); // weight of row 2
            EXPECT_EQ(FieldText(page, 1026), "0.25");             // cell (3, 0) = 1 / 4
            EXPECT_EQ(FieldText(page, 1029), "1");                // diagonal (3, 3)
            EXPECT_EQ(FieldText(page, 1035), "2");                // cell (4, 3) = 1 / 0.5
            EXPECT_EQ(FieldText(page, 1037), FormatNumber(w[4])); // last weight
            EXPECT_EQ(FieldText(page, IDC_STATUS_PRACTICE), "不满足一致性。");
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(AppraisalPage, CellAfter1019IsTheLastDiagonal) {
    theApp.m_model.Reset();
    CAppraisalDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, 1019), FormatNumber(1.0 / 7)); // cell (3, 2)
            EXPECT_EQ(FieldText(page, 1026), "1");                   // diagonal (3, 3)
            EXPECT_EQ(FieldText(page, 1027), FormatNumber(theApp.m_model.m_appraisalWeights[3]));
            EXPECT_EQ(FieldText(page, IDC_STATUS_APPRAISAL), "不满足一致性。");
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A long reciprocal or weight does not fit a 40-unit field; the field shows
// the whole value when the pointer rests on it.
TEST(PracticePage, NarrowFieldShowsItsWholeValueAsTooltip) {
    theApp.m_model.Reset();
    CPracticeDlg dlg;
    ScriptedUser user;
    user.Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            const int weight = CellControlId(5, 0, 5);
            const std::string text = FieldText(page, weight);
            ASSERT_GT(text.size(), 12u);
            EXPECT_EQ(afxtest::ToolTipOf(page, weight), text);
            EXPECT_EQ(afxtest::ToolTipOf(page, CellControlId(5, 1, 0)), ""); // "0.5" fits
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// The status field's tooltip: empty until the first Compute, then the ratio
// and the best single change by the page's labels. Typing that change in
// gives the ratio it promised; a second one makes the matrix consistent.
// The model holds what the Compute cycle alone puts there.
TEST(PracticePage, StatusTooltipGivesTheRatioAndTheBestChange) {
    theApp.m_model.Reset();
    CPracticeDlg dlg;
    ScriptedUser user;
    std::vector<double> afterCompute;
    user.Check([&](CWnd& page) { EXPECT_EQ(afxtest::ToolTipOf(page, IDC_STATUS_PRACTICE), ""); })
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_PRACTICE), "不满足一致性。");
            EXPECT_EQ(afxtest::ToolTipOf(page, IDC_STATUS_PRACTICE),
                      "一致性比率 CR = 0.3409\n"
                      "最佳单项修改：出错几率 : 纠错能力 由 10 改为 1，改后 CR = 0.1693");
            afterCompute = ModelContents();
        })
        .Type(CellControlId(5, 3, 4), "1")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_PRACTICE), "不满足一致性。");
            EXPECT_EQ(afxtest::ToolTipOf(page, IDC_STATUS_PRACTICE),
                      "一致性比率 CR = 0.1693\n"
                      "最佳单项修改：课题难度 : 完成程度 由 5 改为 1，改后 CR = 0.0819");
        })
        .Type(CellControlId(5, 1, 2), "1")
        .Click(IDC_COMPUTE)
        .Check([&](CWnd& page) {
            EXPECT_EQ(FieldText(page, IDC_STATUS_PRACTICE), "验证成功。");
            EXPECT_EQ(afxtest::ToolTipOf(page, IDC_STATUS_PRACTICE), "一致性比率 CR = 0.0819");
        })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // What the first Compute alone leaves: the default matrix and its weights.
    theApp.m_model.Reset();
    double cells[5][6];
    LoadGrid(cells, kPracticeDefaultGrid);
    AssembleMatrix(cells, theApp.m_model.m_practiceMatrix);
    double ratio = 0.0;
    CAhpModel::ComputeWeights(5, theApp.m_model.m_practiceMatrix, theApp.m_model.m_practiceWeights,
                              &ratio);
    EXPECT_EQ(afterCompute, ModelContents());
}

// The toolkit takes the user's locale at start-up, and a German one has a
// decimal comma; the page must still read and show decimal points.
TEST(PracticePage, ReadsPointDecimalsUnderACommaLocale) {
    namespace fs = std::filesystem;
    const fs::path locales = fs::absolute("locales");
    int localedefStatus = 0;
    if (!fs::exists(locales / "de_DE.UTF-8" / "LC_NUMERIC")) {
        fs::create_directories(locales);
        // localedef exits with 1 when it only warned; the compiled locale
        // being there is what counts, and the status only explains a failure.
        const std::string command = "localedef -i de_DE -f UTF-8 '" +
                                    (locales / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        localedefStatus = std::system(command.c_str());
    }
    ASSERT_TRUE(fs::exists(locales / "de_DE.UTF-8" / "LC_NUMERIC"))
        << "could not generate de_DE.UTF-8 under " << locales << " (localedef status "
        << localedefStatus << ")";
    setenv("LOCPATH", locales.c_str(), 1);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);

    theApp.m_model.Reset();
    CPracticeDlg dlg;
    ScriptedUser user;
    user.Check([](CWnd& page) {
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
            EXPECT_EQ(FieldText(page, CellControlId(5, 1, 0)), "0.1");
        })
        .Type(CellControlId(5, 0, 1), "0.5")
        .Click(IDC_COMPUTE)
        .Check([](CWnd& page) {
            EXPECT_EQ(theApp.m_model.m_practiceMatrix[1], 0.5);
            EXPECT_EQ(FieldText(page, CellControlId(5, 1, 0)), "2");
            EXPECT_EQ(FieldText(page, CellControlId(5, 2, 0)), "0.3333333333333333");
            EXPECT_EQ(FieldText(page, CellControlId(5, 0, 5)),
                      FormatNumber(theApp.m_model.m_practiceWeights[0]));
        })
        .Type(CellControlId(5, 0, 1), "0,5")
        .Click(IDC_COMPUTE)
        .AnswerBox([](const BoxRecord& box) { EXPECT_EQ(box.text, kNumberMessage); })
        .Click(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(user.Boxes().size(), 1u);

    std::setlocale(LC_ALL, "C");
    unsetenv("LC_ALL");
}
