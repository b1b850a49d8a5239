// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the class window does for a screen reader beyond the toolkit's own:
// the window given back after a file chooser, and results announced.
#pragma once

class QLabel;
class QString;
class QTableView;
class QWidget;

namespace desktop {

// After a file chooser over `owner` has ended: its popups (the name
// completion) closed, and `owner`'s window activated with the focus back on
// the control that had it.
void GiveBackAfterChooser(QWidget* owner);

// `text` spoken by a screen reader whatever has the focus in `window`: shown
// to it as a notification. Nothing where no screen reader listens.
void Announce(QWidget* window, const QString& text);

// The class window's own roles for a screen reader, installed once: its
// charts are charts, its announcer a notification, a label that shows
// changing text is named by that text.
void InstallAccessibility();

// A label whose text changes: read by its text (whatever name the program
// gives it), with `caption` (what it is) as its description.
void ReadByText(QLabel* label, const QString& caption);

// A table a keyboard can leave and sort: Tab and Shift+Tab go on to the next
// control (the arrows move within), entering it makes a cell current (row 1
// the first time), and its own menu (Menu key, Shift+F10) sorts by a column
// either way, the new order announced.
void MakeTableKeyboardFriendly(QTableView* table);

} // namespace desktop
