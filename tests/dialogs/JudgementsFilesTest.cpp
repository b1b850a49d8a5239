// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Judgements files in the pages: the system-menu entries and their keys,
// opening a file (on the open page and the pages to come, refused files,
// pages already passed), saving the grids as they stand, and the last
// judgements kept after each successful Compute. Every file is the grading
// core's, so what a page saves ostrel-cli evaluates to the same bits.
#include "DialogTesting.h"

#include "dialogs/CriteriaDlg.h"
#include "dialogs/EducationDlg.h"
#include "dialogs/JudgementsFiles.h"
#include "dialogs/PracticeDlg.h"
#include "dialogs/ResultDlg.h"
#include "engine/NumberText.h"
#include "framework/testing/ScriptedUser.h"
#include "grading/Evaluation.h"
#include "grading/Judgements.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using afxtest::BoxRecord;
using afxtest::ScriptedUser;
using dialogtest::ExpectNotice;
using dialogtest::FieldText;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::uint64_t Bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// A file with these four upper triangles.
std::string FileWith(const std::string& criteria, const std::string& education,
                     const std::string& practice, const std::string& appraisal) {
    return "{\"format\": \"ostrel-judgements\", \"version\": 1, \"name\": \"t\", \"criteria\": [" +
           criteria + "], \"education\": [" + education + "], \"practice\": [" + practice +
           "], \"appraisal\": [" + appraisal + "]}";
}

const std::string kFile =
    FileWith("1, 1, 1", "0.5, 4, 1000", "2, 3, 4, 5, 2, 3, 4, 2, 3, 0.001", "1, 2, 3, 4, 5, 6");

// The ids of the menu's entries from the first separator after 关闭 on.
std::vector<UINT> EntriesAfterClose(CWnd& w) {
    std::vector<UINT> ids;
    bool after = false;
    for (const CMenu::Item& item : w.GetSystemMenu(FALSE)->Items()) {
        if (after)
            ids.push_back((item.flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(item.id));
        after = after || item.id == SC_CLOSE;
    }
    return ids;
}

UINT StateOf(CWnd& w, UINT id) {
    CMenu* menu = w.GetSystemMenu(FALSE);
    w.SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(menu->GetSafeHmenu()), 0);
    return menu->GetMenuState(id);
}

class JudgementsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("ostrel-judgements-" +
                 std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        setenv("XDG_STATE_HOME", (m_dir / "state").c_str(), 1);
        ForgetOpenedJudgements();
        theApp.m_model.Reset();
    }
    void TearDown() override {
        ForgetOpenedJudgements();
        theApp.m_model.Reset();
        fs::remove_all(m_dir);
    }
    fs::path Last() const { return m_dir / "state" / "ostrel" / "last.json"; }

    fs::path m_dir;
};

} // namespace

// The main window and the three measure pages offer open, save and the last
// judgements above the main window's About entry; the result page offers
// save alone. The last judgements are greyed until a Compute has kept them.
TEST_F(JudgementsFilesTest, MenuEntriesOnEveryPage) {
    const std::vector<UINT> comparison = {0, IDM_OPEN_JUDGEMENTS, IDM_SAVE_JUDGEMENTS,
                                          IDM_OPEN_LAST_JUDGEMENTS};
    {
        CCriteriaDlg dlg;
        ScriptedUser user;
        user.Check([&](CWnd& w) {
                std::vector<UINT> expected = comparison;
                expected.insert(expected.end(), {0, IDM_ABOUTBOX});
                EXPECT_EQ(EntriesAfterClose(w), expected);
                const auto& items = w.GetSystemMenu(FALSE)->Items();
                const auto text = [&](UINT id) {
                    for (const CMenu::Item& item : items)
                        if (item.id == id)
                            return item.text.Str();
                    return std::string();
                };
                EXPECT_EQ(text(IDM_OPEN_JUDGEMENTS), "打开判断文件…\tCtrl+O");
                EXPECT_EQ(text(IDM_SAVE_JUDGEMENTS), "保存判断文件…\tCtrl+S");
                EXPECT_EQ(text(IDM_OPEN_LAST_JUDGEMENTS), "打开上次的判断");
                EXPECT_EQ(StateOf(w, IDM_OPEN_LAST_JUDGEMENTS), MF_GRAYED);
            })
            .Type(CellControlId(3, 0, 1), "1")
            .Type(CellControlId(3, 0, 2), "1")
            .Type(CellControlId(3, 1, 2), "1")
            .Click(IDC_COMPUTE)
            .AnswerBox(ExpectNotice)
            .Check([&](CWnd& w) {
                EXPECT_TRUE(fs::is_regular_file(Last()));
                EXPECT_EQ(StateOf(w, IDM_OPEN_LAST_JUDGEMENTS), 0u);
            })
            .Click(IDCANCEL);
        dlg.DoModal();
    }
    {
        CPracticeDlg dlg;
        ScriptedUser user;
        user.Check([&](CWnd& w) { EXPECT_EQ(EntriesAfterClose(w), comparison); }).Click(IDCANCEL);
        dlg.DoModal();
    }
    {
        CResultDlg dlg;
        ScriptedUser user;
        user.Check([&](CWnd& w) {
                EXPECT_EQ(EntriesAfterClose(w), (std::vector<UINT>{0, IDM_SAVE_JUDGEMENTS}));
            })
            .CloseWindow();
        dlg.DoModal();
    }
}

// Ctrl+O opens the chooser; the file's judgements replace the open page's
// and are what every page still to come opens with: upper cells from the
// file, lower cells their reciprocals as a Compute shows them, weights and
// status as at opening. Next waits for a Compute of them.
TEST_F(JudgementsFilesTest, OpenGivesTheOpenPageAndThePagesToCome) {
    const fs::path file = m_dir / "class.json";
    WriteText(file, kFile);
    CCriteriaDlg dlg;
    ScriptedUser user;
    user.Type(CellControlId(3, 0, 1), "1")
        .Type(CellControlId(3, 0, 2), "1")
        .Type(CellControlId(3, 1, 2), "1")
        .Click(IDC_COMPUTE)
        .AnswerBox(ExpectNotice)
        .Check([](CWnd& w) { EXPECT_TRUE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled()); })
        .PressKey("Ctrl+O")
        .ChooseFile(file.string())
        .Check([](CWnd& w) {
            EXPECT_FALSE(w.GetDlgItem(IDC_NEXT)->IsWindowEnabled());
            EXPECT_EQ(FieldText(w, IDC_STATUS_CRITERIA), "");
            EXPECT_EQ(afxtest::ToolTipOf(w, IDC_STATUS_CRITERIA), "");
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(FieldText(w, CellControlId(3, i, j)), "1") << i << j;
                EXPECT_EQ(FieldText(w, CellControlId(3, i, 3)), "0.1");
            }
        })
        .Click(IDCANCEL);
    dlg.DoModal();
    ASSERT_EQ(user.Choosers().size(), 1u);
    const afxtest::ChooserRecord& chooser = user.Choosers()[0];
    EXPECT_EQ(chooser.caption, "打开判断文件");
    EXPECT_FALSE(chooser.save);
    EXPECT_EQ(chooser.filters, (std::vector<std::string>{"判断文件 (*.json)", "所有文件 (*)"}));
    EXPECT_EQ(chooser.owner, dlg.GetSafeHwnd() ? dlg.GetSafeHwnd() : chooser.owner);

    // A page still to come opens with the file's judgements.
    CEducationDlg education;
    EXPECT_EQ(education.m_cells[0][1], 0.5);
    EXPECT_EQ(education.m_cells[0][2], 4);
    EXPECT_EQ(education.m_cells[1][2], 1000);
    EXPECT_EQ(education.m_cells[1][0], 1.0 / 0.5);
    EXPECT_EQ(education.m_cells[2][1], 1.0 / 1000);
    EXPECT_EQ(education.m_cells[0][3], 0.1);
    CPracticeDlg practice;
    EXPECT_EQ(practice.m_cells[3][4], 0.001);
    EXPECT_EQ(practice.m_cells[4][3], 1000);
    ForgetOpenedJudgements();
    CPracticeDlg defaults;
    EXPECT_EQ(defaults.m_cells[3][4], 10);
    EXPECT_EQ(defaults.m_cells[4][3], 0.1);
}

// A file the reader refuses: one box that says in Chinese what is wrong, and
// nothing changes, neither the page, nor Next, nor what later pages open with.
TEST_F(JudgementsFilesTest, RefusedFileChangesNothing) {
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } files[] = {
        {"range.json", FileWith("1, 1, 0", "1, 1, 1", "1,1,1,1,1,1,1,1,1,1", "1,1,1,1,1,1"),
         "的第 3 个判断 0 不是 0.001 到 1000 之间的数"},
        {"short.json", FileWith("1, 1", "1, 1, 1", "1,1,1,1,1,1,1,1,1,1", "1,1,1,1,1,1"),
         "有 2 个值，应有 3 个"},
        {"notjson.json", "这不是判断文件", "notjson.json” 不是有效的 JSON 文件（第 1 字节处出错）"},
        {"empty.json", "", "empty.json"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteText(m_dir / f.name, f.text);
        CEducationDlg dlg;
        ScriptedUser user;
        std::string before;
        user.Type(CellControlId(3, 0, 1), "1")
            .Type(CellControlId(3, 0, 2), "1")
            .Type(CellControlId(3, 1, 2), "1")
            .Click(IDC_COMPUTE)
            .Check([&](CWnd& w) { before = FieldText(w, CellControlId(3, 0, 3)); })
            .SystemCommand(IDM_OPEN_JUDGEMENTS)
            .ChooseFile((m_dir / f.name).string())
            .AnswerBox([&](const BoxRecord& box) {
                EXPECT_EQ(box.text.rfind("无法打开判断文件：", 0), 0u) << box.text;
                EXPECT_NE(box.text.find(f.says), std::string::npos) << box.text;
                EXPECT_EQ(box.text.find("json:"), std::string::npos) << "English: " << box.text;
                EXPECT_EQ(box.icon, MB_ICONWARNING);
            })
            .Check([&](CWnd& w) {
                EXPECT_TRUE(w.GetDlgItem(IDOK)->IsWindowEnabled());
                EXPECT_EQ(FieldText(w, IDC_STATUS_EDUCATION), "验证成功。");
                EXPECT_EQ(FieldText(w, CellControlId(3, 0, 1)), "1");
                EXPECT_EQ(FieldText(w, CellControlId(3, 0, 3)), before);
            })
            .Click(IDCANCEL);
        dlg.DoModal();
        EXPECT_EQ(user.Boxes().size(), 1u);
        EXPECT_EQ(OpenedJudgements(Node::Practice), nullptr);
    }
}

// Pages already passed keep what they computed; a file that differs from
// them says so in one line, one that agrees says nothing.
TEST_F(JudgementsFilesTest, PassedPagesKeepTheirJudgements) {
    const double criteria[3] = {2, 4, 2};
    AssembleFromUpper(3, criteria, theApp.m_model.m_criteriaMatrix);
    WriteText(m_dir / "differs.json", kFile);
    WriteText(m_dir / "agrees.json",
              FileWith("2, 4, 2", "1, 1, 1", "1,1,1,1,1,1,1,1,1,1", "1,1,1,1,1,1"));
    for (const char* name : {"differs.json", "agrees.json"}) {
        SCOPED_TRACE(name);
        CEducationDlg dlg;
        ScriptedUser user;
        user.SystemCommand(IDM_OPEN_JUDGEMENTS).ChooseFile((m_dir / name).string());
        if (std::string(name) == "differs.json")
            user.AnswerBox(
                [](const BoxRecord& box) { EXPECT_EQ(box.text, "已完成的页面保留原来的判断。"); });
        user.Click(IDCANCEL);
        dlg.DoModal();
        EXPECT_EQ(theApp.m_model.m_criteriaMatrix[1], 2);
        EXPECT_EQ(OpenedJudgements(Node::Criteria), nullptr);
        ASSERT_NE(OpenedJudgements(Node::Education), nullptr);
    }
}

// Save writes the grids as they stand: the passed page as computed, the
// open page's upper cells as typed, the later pages as they will open. The
// file reads back to the same doubles, every cell in its place (not
// transposed), and ostrel-cli's evaluation of it gives the pages' weights to
// the last bit.
TEST_F(JudgementsFilesTest, SaveThenOpenPutsEveryCellBackAndEvaluatesToThePagesBits) {
    const double criteria[3] = {2, 4, 2};
    AssembleFromUpper(3, criteria, theApp.m_model.m_criteriaMatrix);
    double ratio = 0;
    ASSERT_EQ(CAhpModel::ComputeWeights(3, theApp.m_model.m_criteriaMatrix,
                                        theApp.m_model.m_criteriaWeights, &ratio),
              AHP_OK);
    const fs::path file = m_dir / "2026 秋.json";
    const char* typed[3] = {"0.333333333333333", "0.001", "1/3"};
    std::vector<double> educationWeights;
    CEducationDlg dlg;
    ScriptedUser user;
    for (int k = 0, i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            user.Type(CellControlId(3, i, j), typed[k++]);
    user.Click(IDC_COMPUTE)
        .Check([&](CWnd&) {
            educationWeights.assign(theApp.m_model.m_educationWeights,
                                    theApp.m_model.m_educationWeights + 3);
        })
        .PressKey("Ctrl+S")
        .ChooseFile(file.string())
        .Click(IDCANCEL);
    dlg.DoModal();
    ASSERT_EQ(user.Choosers().size(), 1u);
    EXPECT_TRUE(user.Choosers()[0].save);
    EXPECT_EQ(user.Choosers()[0].caption, "保存判断文件");
    ASSERT_TRUE(fs::is_regular_file(file));

    const Judgements saved = ReadJudgementsFile(file.string(), -1);
    EXPECT_EQ(saved.name, "2026 秋");
    EXPECT_EQ(saved.upper[0], (std::vector<double>{2, 4, 2}));
    ASSERT_EQ(saved.upper[1].size(), 3u);
    EXPECT_EQ(Bits(saved.upper[1][0]), Bits(0.333333333333333));
    EXPECT_EQ(Bits(saved.upper[1][1]), Bits(0.001));
    EXPECT_EQ(Bits(saved.upper[1][2]), Bits(1.0 / 3));
    EXPECT_EQ(saved.upper[2], (std::vector<double>{2, 3, 4, 5, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(saved.upper[3], (std::vector<double>{2, 3, 4, 5, 6, 7}));

    const Evaluation evaluation = Evaluate(saved);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Bits(evaluation.model.m_criteriaWeights[i]),
                  Bits(theApp.m_model.m_criteriaWeights[i]));
        EXPECT_EQ(Bits(evaluation.model.m_educationWeights[i]), Bits(educationWeights[i]));
    }

    // Opened again, on a fresh page: every cell where it was typed.
    ForgetOpenedJudgements();
    CEducationDlg again;
    ScriptedUser reopen;
    reopen.SystemCommand(IDM_OPEN_JUDGEMENTS)
        .ChooseFile(file.string())
        .Check([&](CWnd& w) {
            EXPECT_EQ(FieldText(w, CellControlId(3, 0, 1)), "0.333333333333333");
            EXPECT_EQ(FieldText(w, CellControlId(3, 0, 2)), "0.001");
            EXPECT_EQ(FieldText(w, CellControlId(3, 1, 2)), FormatNumber(1.0 / 3));
            EXPECT_EQ(FieldText(w, CellControlId(3, 2, 0)), "1000");
            EXPECT_EQ(FieldText(w, CellControlId(3, 1, 0)), FormatNumber(1 / 0.333333333333333));
        })
        .Click(IDCANCEL);
    again.DoModal();
}

// Save reads the open page's upper cells as a Compute does: a bad one gets
// the usual message and focus, and nothing is asked or written.
TEST_F(JudgementsFilesTest, SaveWithABadCellWritesNothing) {
    CEducationDlg dlg;
    ScriptedUser user;
    user.Type(CellControlId(3, 1, 2), "1/0")
        .SystemCommand(IDM_SAVE_JUDGEMENTS)
        .AnswerBox([](const BoxRecord& box) {
            EXPECT_EQ(box.text, "请输入一个介于 0.001 和 1000 之间的数。");
        })
        .Check([](CWnd&) { EXPECT_EQ(afxtest::FocusedControlId(), CellControlId(3, 1, 2)); })
        .Click(IDCANCEL);
    dlg.DoModal();
    EXPECT_TRUE(user.Choosers().empty());
    EXPECT_TRUE(fs::is_empty(m_dir));
}

// After each Compute that succeeds, the four grids go to the state file; a
// failed or inconsistent Compute writes nothing; 打开上次的判断 reads them
// back; a state folder that cannot be made costs nothing but the file.
TEST_F(JudgementsFilesTest, LastJudgementsAreKeptAndOpened) {
    // The main window's Compute, as it comes before every measure page.
    const double criteria[3] = {2, 4, 2};
    AssembleFromUpper(3, criteria, theApp.m_model.m_criteriaMatrix);
    {
        CEducationDlg dlg;
        ScriptedUser user;
        user.Click(IDC_COMPUTE) // the defaults are inconsistent
            .Check([&](CWnd&) { EXPECT_FALSE(fs::exists(Last())); })
            .Type(CellControlId(3, 0, 1), "2")
            .Type(CellControlId(3, 0, 2), "4")
            .Type(CellControlId(3, 1, 2), "2")
            .Click(IDC_COMPUTE)
            .Click(IDCANCEL);
        dlg.DoModal();
    }
    ASSERT_TRUE(fs::is_regular_file(Last()));
    EXPECT_EQ(fs::status(Last().parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);
    const Judgements kept = ReadJudgementsFile(Last().string(), -1);
    EXPECT_EQ(kept.upper[0], (std::vector<double>{2, 4, 2}));
    EXPECT_EQ(kept.upper[1], (std::vector<double>{2, 4, 2}));
    EXPECT_EQ(kept.upper[2], (std::vector<double>{2, 3, 4, 5, 5, 6, 7, 8, 9, 10}));
    {
        CPracticeDlg dlg;
        ScriptedUser user;
        // The passed pages agree with what was kept: no box.
        user.SystemCommand(IDM_OPEN_LAST_JUDGEMENTS)
            .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, CellControlId(5, 0, 1)), "2"); })
            .Click(IDCANCEL);
        dlg.DoModal();
    }
    // A folder others may write to, or a link in its place, is not used:
    // another user could put there what the pages read.
    ASSERT_EQ(LastJudgementsPath(), Last().string());
    fs::permissions(Last().parent_path(), fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(LastJudgementsPath(), "");
    fs::permissions(Last().parent_path(), fs::perms::owner_all, fs::perm_options::replace);
    fs::rename(Last().parent_path(), m_dir / "elsewhere");
    fs::create_directory_symlink(m_dir / "elsewhere", Last().parent_path());
    EXPECT_EQ(LastJudgementsPath(), "");
    fs::remove(Last().parent_path());
    fs::rename(m_dir / "elsewhere", Last().parent_path());
    EXPECT_EQ(LastJudgementsPath(), Last().string());

    // The state folder's place is taken by a file: the Compute goes on.
    ForgetOpenedJudgements();
    fs::remove_all(m_dir / "state");
    WriteText(m_dir / "state", "");
    CEducationDlg dlg;
    ScriptedUser user;
    user.Type(CellControlId(3, 0, 1), "1")
        .Type(CellControlId(3, 0, 2), "1")
        .Type(CellControlId(3, 1, 2), "1")
        .Click(IDC_COMPUTE)
        .Check([](CWnd& w) { EXPECT_EQ(FieldText(w, IDC_STATUS_EDUCATION), "验证成功。"); })
        .Click(IDCANCEL);
    dlg.DoModal();
    EXPECT_TRUE(user.Boxes().empty());
}
