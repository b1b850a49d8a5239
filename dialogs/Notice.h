// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The notice box shown before each page of an evaluation.
#pragma once

#include "framework/CString.h"

// An information box with one OK button, captioned with the application's
// title. It has no owner window, so it does not stand for any one page.
// Returns what the box returns; the callers have no use for it.
int ShowNotice(CString text);
