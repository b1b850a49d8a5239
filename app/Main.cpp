// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's process entry.
#include "app/StartOptions.h"
#include "appobject/EvalApp.h"
#include "framework/Gdi.h"
#include "framework/WinApp.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The command line first: --help and --version need neither a display
    // nor the start-up picture.
    const int status = ReadStartOptions(argc, argv, TheStartOptions(), stdout, stderr);
    if (status >= 0)
        return status;
    theApp.LoadStartupPicture();
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, const_cast<char*>(""), 0);
}
