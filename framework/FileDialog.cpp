// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/FileDialog.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/WinApp.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QStringList>
#include <QTreeView>

namespace afx {
namespace {
bool g_nativeChoosers = true;
}
void UseNativeChoosers(bool native) {
    g_nativeChoosers = native;
}

// Return in the name field goes to the name completion first, which hands it
// on to the field, and the chooser accepts with the completion still on the
// toolkit's popup stack. The toolkit then has no active window, and when the
// popup goes with the chooser it gives the focus back to none: nothing
// activates the window under it again unless a window manager does, and under
// the accessibility bridge, whose round trip with the screen reader holds
// every key back, none reliably does. The window stays shown, takes no key
// and announces no focus. So the popups go first, and the owner is activated
// here, the control that had its focus taking it again.
void GiveBackOwner(QWidget* owner) {
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    if (!owner || !owner->isVisible())
        return;
    QWidget* window = owner->window();
    window->activateWindow();
    if (QWidget* focus = window->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
}
} // namespace afx

namespace {

// "label|pattern|label|pattern||" as the toolkit's "label (pattern);;...".
QStringList FilterList(const std::string& filter) {
    QStringList parts = QString::fromUtf8(filter).split(QLatin1Char('|'));
    while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& label = parts[i];
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The toolkit reads the patterns from the label's parentheses.
        filters << (label.contains(QLatin1Char('(')) ? label : label + " (" + pattern + ")");
    }
    return filters;
}

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : m_open(openFileDialog), m_defExt(defExt ? defExt : ""), m_fileName(fileName ? fileName : ""),
      m_flags(flags), m_filter(filter ? filter : ""), m_parent(parent) {}

int CFileDialog::DoModal() {
    AfxEnsureToolkit();
    afx::WindowState* ownerState = afx::TopLevelStateOf(AfxWidgetOf(m_parent));
    if (!ownerState)
        if (CWinApp* app = AfxGetApp())
            ownerState = afx::TopLevelStateOf(AfxWidgetOf(app->GetMainWnd()));
    const QString start =
        m_initialDir.IsEmpty() ? QDir::homePath() : QString::fromUtf8(m_initialDir.Str());
    QFileDialog chooser(ownerState ? ownerState->widget : nullptr, QString::fromUtf8(m_title.Str()),
                        start);
    chooser.setWindowModality(Qt::ApplicationModal);
    chooser.setOption(QFileDialog::DontUseNativeDialog, !afx::g_nativeChoosers);
    chooser.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    chooser.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !(m_flags & OFN_OVERWRITEPROMPT));
    chooser.setViewMode(QFileDialog::Detail);
    // Room for a file's whole name, size, kind and date, each column as wide
    // as what it shows.
    chooser.resize(760, 440);
    if (auto* list = chooser.findChild<QTreeView*>())
        list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (!m_defExt.IsEmpty())
        chooser.setDefaultSuffix(QString::fromUtf8(m_defExt.Str()));
    const QStringList filters = FilterList(m_filter.Str());
    if (!filters.isEmpty())
        chooser.setNameFilters(filters);
    if (!m_fileName.IsEmpty())
        chooser.selectFile(QString::fromUtf8(m_fileName.Str()));
    // The chooser's own words in the program's language, whether or not the
    // toolkit's translation is there.
    chooser.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
    chooser.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    chooser.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
    chooser.setLabelText(QFileDialog::Accept,
                         m_open ? QStringLiteral("打开") : QStringLiteral("保存"));
    chooser.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));

    const HWND ownerWindow = ownerState ? afx::HandleOf(ownerState->widget) : nullptr;
    const bool ownerWasEnabled = ownerState && afx::SetInputEnabled(ownerState, false);

    afx::ModalRun run;
    run.kind = afx::ModalRun::Kind::Chooser;
    run.window = &chooser;
    run.caption = m_title.Str();
    run.owner = ownerWindow;
    QEventLoop loop;
    int result = IDCANCEL;
    run.end = [&](int r) {
        run.ended = true;
        if (r == IDOK)
            QMetaObject::invokeMethod(&chooser, "accept");
        else
            chooser.reject();
        loop.exit(0);
    };
    QObject::connect(&chooser, &QFileDialog::finished, &loop, [&](int r) {
        run.ended = true;
        result = r == QDialog::Accepted ? IDOK : IDCANCEL;
        loop.exit(0);
    });
    afx::ModalRuns().push_back(&run);
    chooser.show();
    afx::NotifyRunStarted(run);
    if (!run.ended)
        loop.exec();
    chooser.hide();
    afx::ModalRuns().pop_back();
    afx::NotifyRunEnded(run);
    if (afx::WindowState* state = afx::StateOf(ownerWindow); state && ownerWasEnabled)
        afx::SetInputEnabled(state, true);
    if (afx::WindowState* state = afx::StateOf(ownerWindow))
        afx::GiveBackOwner(state->widget);

    const QStringList chosen = chooser.selectedFiles();
    if (result != IDOK || chosen.isEmpty())
        return IDCANCEL;
    m_path = chosen.front().toUtf8().toStdString();
    return IDOK;
}
