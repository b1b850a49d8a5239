// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/JudgementsFiles.h"

#include "appobject/EvalApp.h"
#include "dialogs/ComparisonPage.h"
#include "dialogs/DisplayStrings.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Wnd.h"
#include "grading/InputError.h"
#include "grading/Messages.h"
#include "grading/Output.h"
#include "res/resource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

const JudgementsMenuEntry kJudgementsMenu[3] = {
    {IDM_OPEN_JUDGEMENTS, "打开判断文件…\tCtrl+O", false},
    {IDM_SAVE_JUDGEMENTS, "保存判断文件…\tCtrl+S", true},
    {IDM_OPEN_LAST_JUDGEMENTS, "打开上次的判断", false},
};

namespace {

constexpr const char* kFilter = "判断文件 (*.json)|*.json|所有文件 (*)|*||";

// What files gave during this run: per node, the judgements its page opens
// with; the name and folder of the last file opened or saved.
struct Opened {
    std::array<std::optional<std::vector<double>>, 4> upper;
    std::string name;
    std::string folder;
};

Opened& TheOpened() {
    static Opened opened;
    return opened;
}

std::vector<double> UpperOf(const double* cells, int n, int stride) {
    std::vector<double> upper;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            upper.push_back(cells[i * stride + j]);
    return upper;
}

std::vector<double> DefaultJudgements(Node node) {
    switch (node) {
    case Node::Criteria:
        return UpperOf(&kCriteriaDefaultGrid[0][0], 3, 4);
    case Node::Education:
        return UpperOf(&kEducationDefaultGrid[0][0], 3, 4);
    case Node::Practice:
        return UpperOf(&kPracticeDefaultGrid[0][0], 5, 6);
    case Node::Appraisal:
        return UpperOf(&kAppraisalDefaultGrid[0][0], 4, 5);
    }
    return {};
}

// Each folder from the top that is missing, made for the user alone.
bool MakeFolders(const fs::path& folder) {
    fs::path path;
    for (const fs::path& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return fs::is_directory(folder);
}

void Remember(const std::string& path) {
    const fs::path file(path);
    std::string name = file.filename().string();
    if (name.size() > 5 && name.ends_with(".json"))
        name.resize(name.size() - 5);
    TheOpened().name = name;
    TheOpened().folder = file.parent_path().string();
}

void Write(const std::string& path, const Judgements& judgements) {
    COutputFile out(path);
    out.Commit(WriteAll(out.Fd(), JudgementsText(judgements)));
}

} // namespace

void AppendJudgementsMenu(CWnd& page, int pageIndex) {
    CMenu* menu = page.GetSystemMenu(FALSE);
    if (!menu)
        return;
    menu->AppendMenuA(MF_SEPARATOR);
    for (const JudgementsMenuEntry& entry : kJudgementsMenu)
        if (pageIndex != kResultPage || entry.resultPageToo)
            menu->AppendMenuA(MF_STRING, entry.id, entry.text);
    RefreshJudgementsMenu(menu);
}

void RefreshJudgementsMenu(CMenu* menu) {
    if (!menu)
        return;
    const std::string last = LastJudgementsPath();
    std::error_code error;
    const bool kept = !last.empty() && fs::is_regular_file(last, error);
    menu->EnableMenuItem(IDM_OPEN_LAST_JUDGEMENTS, kept ? MF_STRING : MF_GRAYED);
}

const std::vector<double>* OpenedJudgements(Node node) {
    const auto& upper = TheOpened().upper[static_cast<std::size_t>(PageIndexOf(node))];
    return upper ? &*upper : nullptr;
}

void ForgetOpenedJudgements() {
    TheOpened() = Opened{};
}

std::string LastJudgementsPath() {
    // A relative XDG_STATE_HOME is to be ignored, as an unset one is.
    fs::path state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        state = fs::path(home) / ".local" / "state";
    else
        return {};
    const fs::path folder = state / "ostrel";
    struct stat info {};
    if (::lstat(folder.c_str(), &info) == 0 &&
        (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0))
        return {};
    return (folder / "last.json").string();
}

std::vector<double> ModelJudgements(Node node) {
    const NodeArrays arrays = NodeArraysOf(theApp.m_model, node);
    return UpperOf(arrays.matrix, arrays.order, arrays.order);
}

Judgements PagesJudgements(int pageIndex, const std::vector<double>& openUpper) {
    Judgements judgements;
    judgements.name = TheOpened().name;
    for (const NodeInfo& info : kNodes) {
        const int index = PageIndexOf(info.node);
        auto& upper = judgements.upper[static_cast<std::size_t>(index)];
        if (index < pageIndex)
            upper = ModelJudgements(info.node);
        else if (index == pageIndex)
            upper = openUpper;
        else if (const std::vector<double>* opened = OpenedJudgements(info.node))
            upper = *opened;
        else
            upper = DefaultJudgements(info.node);
    }
    return judgements;
}

bool OpenJudgementsFile(const std::string& path, int pageIndex, HWND owner) {
    Judgements judgements;
    try {
        // "-" is a file of that name here, not the standard input.
        judgements = ReadJudgementsFile(path == "-" ? "./-" : path, -1);
    } catch (const CInputError& error) {
        const std::string text = std::string("无法打开判断文件：") + InputErrorMessage(error);
        MessageBoxA(owner, text.c_str(), APP_TITLE, MB_OK | MB_ICONWARNING);
        return false;
    }
    bool passedDiffer = false;
    for (const NodeInfo& info : kNodes) {
        const int index = PageIndexOf(info.node);
        auto& file = judgements.upper[static_cast<std::size_t>(index)];
        if (index < pageIndex)
            passedDiffer = passedDiffer || file != ModelJudgements(info.node);
        else
            TheOpened().upper[static_cast<std::size_t>(index)] = file;
    }
    Remember(path);
    TheOpened().name = judgements.name;
    if (passedDiffer)
        MessageBoxA(owner, "已完成的页面保留原来的判断。", APP_TITLE, MB_OK | MB_ICONINFORMATION);
    return true;
}

std::string ChooseJudgementsFile(CWnd& page, bool save) {
    const Opened& opened = TheOpened();
    const std::string suggested = save && !opened.name.empty() ? opened.name + ".json" : "";
    CFileDialog chooser(save ? FALSE : TRUE, "json", suggested.c_str(),
                        save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST, kFilter, &page);
    chooser.m_title = save ? "保存判断文件" : "打开判断文件";
    chooser.m_initialDir = opened.folder;
    if (chooser.DoModal() != IDOK)
        return {};
    return chooser.GetPathName().Str();
}

bool SaveJudgementsFile(const std::string& path, Judgements judgements, HWND owner) {
    Remember(path);
    judgements.name = TheOpened().name;
    try {
        Write(path, judgements);
    } catch (const CInputError& error) {
        const std::string text = std::string("无法保存判断文件：") + InputErrorMessage(error);
        MessageBoxA(owner, text.c_str(), APP_TITLE, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

void KeepLastJudgements(int pageIndex) {
    const std::string path = LastJudgementsPath();
    if (path.empty())
        return;
    std::vector<double> open;
    if (pageIndex < kResultPage)
        open = ModelJudgements(kNodes[static_cast<std::size_t>(pageIndex)].node);
    const std::string text = JudgementsText(PagesJudgements(pageIndex, open));
    // A Compute that changed no judgement (every Compute of the result page,
    // a second press on the same cells) has nothing new to keep: the file is
    // written only when its text would change, or when it has gone.
    static std::string kept;
    static std::string keptPath;
    std::error_code error;
    if (text == kept && path == keptPath && fs::is_regular_file(path, error))
        return;
    if (!MakeFolders(fs::path(path).parent_path()))
        return;
    try {
        COutputFile out(path);
        out.Commit(WriteAll(out.Fd(), text));
        kept = text;
        keptPath = path;
    } catch (const CInputError&) {
        // The kept judgements are a convenience; the page works on.
    }
}
