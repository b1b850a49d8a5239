// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' judgements files: what a file opened on a page gives the pages
// still to come, what Save and the kept last judgements write, and the
// system-menu entries that reach them. The files are those of ostrel-cli
// (grading/Judgements.h), read and written by the same code.
#pragma once

#include "engine/Hierarchy.h"
#include "framework/Types.h"
#include "grading/Judgements.h"
#include "res/resource.h"

#include <string>
#include <vector>

class CMenu;
class CWnd;

// The pages in the order they open: the four comparison pages by their
// node's index in kNodes, then the result page.
inline constexpr int kResultPage = 4;

constexpr int PageIndexOf(Node node) {
    return static_cast<int>(node);
}

// The entries every page appends to its system menu, in order, above the
// main window's About entry. The result page has no judgements of its own to
// open, so it offers Save alone. The text after a tab names the entry's key.
struct JudgementsMenuEntry {
    UINT id;
    const char* text;
    bool resultPageToo;
};
extern const JudgementsMenuEntry kJudgementsMenu[3];

// Whether `id` (its low four bits clear) is one of those entries.
constexpr bool RunsJudgementsCommand(UINT id) {
    return id == IDM_OPEN_JUDGEMENTS || id == IDM_SAVE_JUDGEMENTS || id == IDM_OPEN_LAST_JUDGEMENTS;
}

// Appends a separator and the entries to `page`'s system menu.
void AppendJudgementsMenu(CWnd& page, int pageIndex);
// Greys 打开上次的判断 while there are no kept judgements.
void RefreshJudgementsMenu(CMenu* menu);

// The judgements a page of `node` opens with when a file gave them (its
// strict upper triangle, row by row); nullptr when none did, and the page
// keeps its defaults.
const std::vector<double>* OpenedJudgements(Node node);
// Forgets what files gave: the pages open with their defaults again.
void ForgetOpenedJudgements();

// Where the last judgements are kept: $XDG_STATE_HOME/ostrel/last.json
// (~/.local/state without it); empty when neither names a folder, or when
// the ostrel folder there is not the user's own (another user's, one others
// may write to, or a link): another user could then put what the pages read.
std::string LastJudgementsPath();

// The upper triangle of `node`'s matrix in the application's model, row by
// row: what its page's last Compute used.
std::vector<double> ModelJudgements(Node node);

// The four grids while page `pageIndex` is open, its own upper triangle
// `openUpper` (ignored on the result page): the pages before it as their
// Compute left them in the model, those after it as they will open.
Judgements PagesJudgements(int pageIndex, const std::vector<double>& openUpper);

// Reads the judgements file at `path` for page `pageIndex` and the pages
// after it. A file the reader refuses gives the box "无法打开判断文件："
// with the reader's message (owned by `owner`) and changes nothing; false
// then. When the file differs from a page already passed, which keeps what
// it computed, a box says so.
bool OpenJudgementsFile(const std::string& path, int pageIndex, HWND owner);

// The file chooser for opening or saving a judgements file over `page`; the
// chosen path, empty when the user cancelled.
std::string ChooseJudgementsFile(CWnd& page, bool save);

// Writes `judgements` to `path`, named after the file; a box over `owner`
// when that fails. True when written.
bool SaveJudgementsFile(const std::string& path, Judgements judgements, HWND owner);

// After a successful Compute on page `pageIndex`: the four grids as they
// now stand, to the kept last judgements. A failure is passed over in
// silence; the work goes on.
void KeepLastJudgements(int pageIndex);
