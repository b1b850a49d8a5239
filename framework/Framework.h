// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the program's classes are written against.
#pragma once

#include "framework/CString.h"
#include "framework/DataExchange.h"
#include "framework/Dialog.h"
#include "framework/DialogUnits.h"
#include "framework/Gdi.h"
#include "framework/MessageBox.h"
#include "framework/MessageMap.h"
#include "framework/Resources.h"
#include "framework/Screenshot.h"
#include "framework/Types.h"
#include "framework/WinApp.h"
#include "framework/Wnd.h"
