// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Commands the program adds to the system menu of every page, each opening
// a window that the program writes in plain Qt outside this framework (the
// class window). The framework shows the entry, binds its key and, when it
// is chosen, calls the opener with the page's own toolkit window as the
// owner; what opens there is the program's. This is the framework's one
// call into those windows: the pages themselves never see them.
#pragma once

#include "framework/Types.h"

#include <functional>

class QWidget;

using AfxPageCommandOpener = std::function<void(QWidget* owner)>;

// Adds the command to the system menu of every page created from now on:
// `id` a system command of the program's (its low four bits 0, clear of the
// window's own SC_* commands), `text` the entry, `shortcut` its key in the
// toolkit's portable text ("Ctrl+G"; empty for none), shown beside it.
// WM_SYSCOMMAND with `id` that reaches a page's default handling (as any
// command a page does not handle itself does) calls `open`.
void AfxAddPageCommand(UINT id, const char* text, const char* shortcut, AfxPageCommandOpener open);

// Takes every command away again (for tests).
void AfxRemovePageCommands();
