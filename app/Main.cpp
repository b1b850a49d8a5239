// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's process entry.
#include "app/StartOptions.h"
#include "appobject/EvalApp.h"
#include "framework/Gdi.h"
#include "framework/WinApp.h"
#include "grading/Input.h"

#include <cstdio>

int main(int argc, char** argv) {
    // The command line first: --help and --version need neither a display
    // nor the start-up picture.
    const int status = ReadStartOptions(argc, argv, TheStartOptions(), stdout, stderr);
    if (status >= 0)
        return status;
    // Every file the windows read or write by name is a regular one, opened
    // without blocking: a FIFO given as a judgements file or a sheet, or put
    // in place of last.json, is refused with a message instead of hanging
    // the program.
    SetRegularFilesOnly(true);
    theApp.LoadStartupPicture();
    return AfxWinMain(AfxGetInstanceHandle(), nullptr, const_cast<char*>(""), 0);
}
