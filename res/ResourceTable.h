// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own resource table. It installs itself when the program
// starts; tests that swap in a table of their own can put this one back.
#pragma once

#include "framework/Resources.h"

const ResourceTable& OstrelResourceTable();
