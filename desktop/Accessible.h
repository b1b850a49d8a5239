// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the class window does for a screen reader beyond the toolkit's own:
// the window given back after a file chooser, and results announced.
#pragma once

class QString;
class QWidget;

namespace desktop {

// After a file chooser over `owner` has ended: its popups (the name
// completion) closed, and `owner`'s window activated with the focus back on
// the control that had it.
void GiveBackAfterChooser(QWidget* owner);

// `text` spoken by a screen reader whatever has the focus in `window`: shown
// to it as a notification. Nothing where no screen reader listens.
void Announce(QWidget* window, const QString& text);

} // namespace desktop
