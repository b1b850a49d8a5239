// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the one global that holds the evaluation model and
// the start-up picture for the whole run.
#pragma once

#include "engine/AhpModel.h"
#include "framework/WinApp.h"
#include "picture/CPicture.h"

class CEvalApp : public CWinApp {
public:
    CEvalApp();
    ~CEvalApp() override;

    // The splash, then the main window. Defined by the program (app/), which
    // also makes theApp: starting the windows sits above the pages, while
    // the model the pages reach sits here, below them.
    BOOL InitInstance() override;

    // Loads ./st.jpg into m_picture, showing the loader's box when it fails.
    // The program calls it once it has read its command line, before any
    // window exists.
    void LoadStartupPicture();

    CAhpModel m_model;
    CPicture m_picture;

    DECLARE_MESSAGE_MAP()
};

extern CEvalApp theApp;
