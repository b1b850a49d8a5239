// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DisplayStrings.h"

// Built before the ordinary static objects of every other file, so that a
// global elsewhere (the application object, a window built during start-up)
// never sees them empty whatever order the linker puts the files in. Within
// this file they are built in the order written, each from those above it.
#define OSTREL_DISPLAY_STRING __attribute__((init_priority(1000)))

const CString APP_WEB_ADDRESS OSTREL_DISPLAY_STRING = "www.kestrova.example";
const CString APP_TITLE OSTREL_DISPLAY_STRING = "Kestrova(" + APP_WEB_ADDRESS + ") ";
const CString APP_VERSION OSTREL_DISPLAY_STRING = " 1.0 ";
const CString APP_NOTICE OSTREL_DISPLAY_STRING = APP_WEB_ADDRESS + "示例程序";
