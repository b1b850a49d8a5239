#include "framework/DataExchange.h"

#include "engine/NumberText.h"
#include "framework/MessageBox.h"
#include "framework/Wnd.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QLineEdit>

HWND CDataExchange::PrepareCtrl(int id) {
    m_lastControl = id;
    m_lastIsEdit = false;
    CWnd* control = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
    return control ? control->m_hWnd : nullptr;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    m_lastIsEdit = true;
    return h;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_pDlgWnd) {
        if (CWnd* control = m_pDlgWnd->GetDlgItem(m_lastControl)) {
            control->SetFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(AfxWidgetOf(control)))
                edit->selectAll();
        }
    }
    throw Failure{};
}

namespace {

HWND OwnerOf(CDataExchange* pDX) {
    return pDX->m_pDlgWnd ? pDX->m_pDlgWnd->m_hWnd : nullptr;
}

} // namespace

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    CWnd* field = CWnd::FromHandle(h);
    if (!field)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        field->GetWindowText(text);
        const std::optional<double> number = ParseNumber(text.Str());
        if (!number) {
            AfxMessageBox("请输入一个数字。", MB_OK | MB_ICONWARNING, OwnerOf(pDX));
            pDX->Fail();
        }
        value = *number;
    } else {
        field->SetWindowText(FormatNumber(value).c_str());
    }
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    CWnd* field = CWnd::FromHandle(h);
    if (!field)
        return;
    if (pDX->m_bSaveAndValidate)
        field->GetWindowText(value);
    else
        field->SetWindowText(value);
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double min, double max) {
    if (!pDX->m_bSaveAndValidate)
        return;
    // Written so that a value that is not a number fails too.
    if (value >= min && value <= max)
        return;
    const std::string text =
        "请输入一个介于 " + FormatNumber(min) + " 和 " + FormatNumber(max) + " 之间的数。";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, OwnerOf(pDX));
    pDX->Fail();
}
