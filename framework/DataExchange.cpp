// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DataExchange.h"

#include "engine/NumberText.h"
#include "framework/MessageBox.h"
#include "framework/Wnd.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QLineEdit>
#include <QString>

#include <string>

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

// A Chinese input method in full-width mode types digits, point, signs and
// the fraction's slash as their full-width forms, and in Chinese punctuation
// mode the point as the ideographic full stop; a person means the number all
// the same. Those, and the ideographic space, become their ASCII forms before
// the parse, which stays the one in the C locale and trims the blanks.
// Nothing else is mapped, so other scripts' digits and the full-width comma
// are refused.
std::string AsciiNumberText(const CString& text) {
    const std::string& bytes = text.Str();
    QString mapped = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    for (QChar& c : mapped) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19')
            c = QChar(u'0' + (u - u'\uFF10'));
        else if (u == u'\uFF0E' || u == u'\u3002')
            c = QChar(u'.');
        else if (u == u'\uFF0B')
            c = QChar(u'+');
        else if (u == u'\uFF0D')
            c = QChar(u'-');
        else if (u == u'\uFF0F')
            c = QChar(u'/');
        else if (u == u'\u3000')
            c = QChar(u' ');
    }
    return mapped.toStdString();
}

} // namespace

std::string AfxNumberFieldText(const CString& text) {
    return AsciiNumberText(text);
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
    HWND h = pDX->PrepareEditCtrl(id);
    CWnd* field = CWnd::FromHandle(h);
    if (!field)
        return;
    if (pDX->m_bSaveAndValidate) {
        CString text;
        field->GetWindowText(text);
        const NumberReading number = ReadNumberOrFraction(AsciiNumberText(text));
        if (number.status == NumberStatus::NotANumber) {
            AfxMessageBox("请输入一个数字。", MB_OK | MB_ICONWARNING, OwnerOf(pDX));
            pDX->Fail();
        }
        // A number no double holds (10,000 nines, 1/0) is stored as the
        // infinity it tends to, so the range test after it says what is
        // wrong: it is a number, only not one in range.
        value = number.value;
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
