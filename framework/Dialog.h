// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Modal dialogs built from dialog templates.
#pragma once

#include "framework/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Builds the window from its template, runs it in a nested event loop
    // with its owner disabled and returns the value given to EndDialog; -1
    // when the template cannot be found.
    virtual int DoModal();
    void EndDialog(int result);

    // Base: UpdateData(FALSE); TRUE lets the framework put the focus on the
    // first tab stop.
    virtual BOOL OnInitDialog();

    UINT GetTemplateId() const { return m_nIDTemplate; }

    // The push button that Enter presses when the focus is on no push button.
    void SetDefID(UINT id);
    // Moves the focus to `control`, its whole text selected when it is an
    // edit field, as Tab does; OnInitDialog then returns FALSE.
    void GotoDlgCtrl(CWnd* control);

protected:
    // Reads the fields and ends the run with IDOK only when they all pass.
    virtual void OnOK();
    // Ends the run with IDCANCEL without reading.
    virtual void OnCancel();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()

private:
    bool m_ending = false;
    void* m_loop = nullptr; // the run's event loop while it runs
};
