// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestDialogs.h"

#include <QBuffer>
#include <QImage>

#include <array>

namespace {

constexpr DWORD kCaptioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kField = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

const ControlTemplate kFormControls[] = {
    {ControlKind::PushButton, IDCANCEL, "关闭", 140, 60, 50, 14, kButton},
    {ControlKind::PushButton, IDOK, "确定", 140, 40, 50, 14, kButton | BS_DEFPUSHBUTTON},
    {ControlKind::PushButton, IDC_COMPUTE, "计算", 140, 7, 50, 14, kButton},
    {ControlKind::Static, IDC_STATIC, "数值", 7, 9, 30, 8, WS_VISIBLE | SS_LEFT},
    {ControlKind::Edit, IDC_FIRST, "", 40, 7, 40, 14, kField},
    {ControlKind::Edit, IDC_SECOND, "", 40, 27, 40, 14, kField},
    {ControlKind::Edit, IDC_TEXT, "", 40, 47, 40, 14, kField | ES_READONLY},
    {ControlKind::PushButton, IDC_LOCKED, "下一步", 140, 24, 50, 14, kButton | WS_DISABLED},
};

const ControlTemplate kPlainControls[] = {
    {ControlKind::Edit, IDC_FIRST, "", 7, 7, 40, 14, kField},
    {ControlKind::PushButton, IDC_OTHER, "其他", 60, 7, 50, 14, kButton},
    {ControlKind::Icon, IDC_STATIC, "", 7, 30, 20, 20, WS_VISIBLE | SS_ICON, IDI_TEST},
};

const DialogTemplate kDialogs[] = {
    {IDD_FORM, 0, 0, 200, 90, kCaptioned, 0, "表单", "宋体", 9, kFormControls},
    {IDD_PLAIN, 0, 0, 120, 60, kCaptioned | WS_MINIMIZEBOX, 0, "简单", "宋体", 9, kPlainControls},
    {IDD_BARE, 0, 0, 100, 50, WS_POPUP | DS_SETFONT, 0, "", "宋体", 10, {}},
    {IDD_HUGE, 0, 0, 3000, 2000, kCaptioned | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, "巨大", "宋体", 9,
     kPlainControls},
};

const StringResource kStrings[] = {{IDS_GREETING, "你好"}};

std::vector<unsigned char> Png(int size, QRgb colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

const ResourceTable& Table() {
    static const std::vector<unsigned char> png32 = Png(32, qRgb(200, 0, 0));
    static const std::vector<unsigned char> png16 = Png(16, qRgb(0, 0, 200));
    static const IconImage images[] = {{32, png32}, {16, png16}};
    static const IconResource icons[] = {{IDI_TEST, images}};
    static const ResourceTable table{kDialogs, kStrings, icons};
    return table;
}

} // namespace

TestResources::TestResources() : m_previous(AfxSetResourceTable(&Table())) {}
TestResources::~TestResources() {
    AfxSetResourceTable(m_previous);
}

BEGIN_MESSAGE_MAP(CFormDlg, CDialog)
ON_BN_CLICKED(IDC_COMPUTE, OnCompute)
ON_WM_SYSCOMMAND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CFormDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_FIRST, m_first);
    DDV_MinMaxDouble(pDX, m_first, 0.001, 1000);
    DDX_Text(pDX, IDC_SECOND, m_second);
    DDV_MinMaxDouble(pDX, m_second, 0.001, 1000);
    DDX_Text(pDX, IDC_TEXT, m_text);
}

void CFormDlg::OnCompute() {
    ++m_computeClicks;
    m_lastRead = UpdateData(TRUE);
}

void CFormDlg::OnSysCommand(UINT id, LPARAM lParam) {
    m_sysCommands.push_back(id);
    CDialog::OnSysCommand(id, lParam);
}

void CFormDlg::OnDestroy() {
    ++m_destroys;
    CDialog::OnDestroy();
}
