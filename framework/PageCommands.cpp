// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/PageCommands.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <string>
#include <vector>

namespace afx {

namespace {

struct PageCommand {
    UINT id;
    std::string text;
    QKeySequence shortcut;
    AfxPageCommandOpener open;
};

std::vector<PageCommand>& Commands() {
    static std::vector<PageCommand> commands;
    return commands;
}

} // namespace

void AppendPageCommands(CMenu& menu) {
    for (const PageCommand& command : Commands()) {
        std::string text = command.text;
        if (!command.shortcut.isEmpty()) {
            // Appended piece by piece: GCC 12 at -O3 warns (falsely) of
            // overlapping copies in a literal + std::string.
            text += '\t';
            text += command.shortcut.toString(QKeySequence::NativeText).toStdString();
        }
        menu.AppendMenu(MF_STRING, command.id, text.c_str());
    }
}

bool HasPageCommands() {
    return !Commands().empty();
}

bool RunPageCommand(CWnd* page, UINT id) {
    for (const PageCommand& command : Commands()) {
        if (command.id != (id & 0xFFF0))
            continue;
        // A copy: the opener may run a modal window, during which the list
        // must stay as it is for the pages under it.
        const AfxPageCommandOpener open = command.open;
        open(AfxWidgetOf(page));
        return true;
    }
    return false;
}

UINT PageCommandOfKey(const QKeyEvent& key) {
    const QKeySequence pressed(key.keyCombination());
    for (const PageCommand& command : Commands())
        if (!command.shortcut.isEmpty() &&
            command.shortcut.matches(pressed) == QKeySequence::ExactMatch)
            return command.id;
    return 0;
}

} // namespace afx

void AfxAddPageCommand(UINT id, const char* text, const char* shortcut, AfxPageCommandOpener open) {
    afx::Commands().push_back(
        {id, text, QKeySequence(QString::fromUtf8(shortcut)), std::move(open)});
}

void AfxRemovePageCommands() {
    afx::Commands().clear();
}
