// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The resource script as data: dialog templates, the string table and icons,
// each found by number. The program's own table lives in res/ and registers
// itself when the program starts; tests may install a table of their own.
#pragma once

#include "framework/Types.h"

#include <span>

enum class ControlKind {
    PushButton, // BS_PUSHBUTTON, or BS_DEFPUSHBUTTON in style
    Edit,       // an edit field
    Static,     // a text label
    Icon,       // SS_ICON: shows icon `iconId`
};

struct ControlTemplate {
    ControlKind kind;
    int id;           // IDC_STATIC for labels without an id
    LPCSTR text;      // UTF-8
    int x, y, cx, cy; // dialog units
    DWORD style;      // WS_*, BS_*, ES_*, SS_* bits
    int iconId = 0;   // for ControlKind::Icon
};

struct DialogTemplate {
    int id;
    int x, y, cx, cy; // dialog units
    DWORD style;
    DWORD exStyle;
    LPCSTR caption;  // UTF-8
    LPCSTR fontName; // UTF-8, e.g. "宋体"
    int pointSize;
    std::span<const ControlTemplate> controls; // template order = tab order
};

struct StringResource {
    UINT id;
    LPCSTR text; // UTF-8
};

// One image of an icon, as the bytes of an image file the toolkit decodes.
struct IconImage {
    int size; // 16, 32, ...
    std::span<const unsigned char> bytes;
};

struct IconResource {
    int id;
    std::span<const IconImage> images;
};

// What a screen reader says of a control: the name it reads, a description
// after it, and the label that stands for it on the window, which becomes the
// control's buddy, so the toolkit reports the control as labelled by it.
struct AccessibleControl {
    int id;                       // the control's id
    LPCSTR name;                  // UTF-8
    LPCSTR description = nullptr; // UTF-8; nullptr for none
    int label = -1;               // template index of the label; -1 for none
    bool live = false;            // the texts the program gives it are announced
};

// The accessible texts of one dialog template's controls, and a name for a
// window that has no caption to be read by (the splash).
struct AccessibleDialog {
    int dialogId;
    LPCSTR name; // UTF-8; nullptr: the caption
    std::span<const AccessibleControl> controls;
};

struct ResourceTable {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
    std::span<const AccessibleDialog> accessibility = {};
};

// The table every lookup goes through. Empty until one is set.
const ResourceTable& AfxGetResourceTable();
// Installs `table` (nullptr: back to an empty table); returns the previous one.
const ResourceTable* AfxSetResourceTable(const ResourceTable* table);

const DialogTemplate* AfxFindDialogTemplate(int id);
const StringResource* AfxFindString(UINT id);
const IconResource* AfxFindIcon(int id);
const AccessibleDialog* AfxFindAccessibleDialog(int dialogId);
