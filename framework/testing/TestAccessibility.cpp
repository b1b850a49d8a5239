// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' view of what a screen reader is told, and the palettes windows
// are drawn with.
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/testing/ScriptedUser.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include <optional>

namespace afxtest {
namespace {

QWidget* ControlOf(CWnd& window, int id) {
    return AfxWidgetOf(window.GetDlgItem(id));
}

std::optional<QPalette>& StartPalette() {
    static std::optional<QPalette> palette;
    return palette;
}

QPalette HighContrastBlack() {
    const QColor black(0, 0, 0), white(255, 255, 255);
    const QColor highlight(0x1a, 0xeb, 0xff), grey(0x3f, 0xf2, 0x3f);
    QPalette p(white, black, white, white, white, white, white, black, black);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, black);
        p.setColor(group, QPalette::ToolTipBase, black);
        p.setColor(group, QPalette::ToolTipText, white);
        p.setColor(group, QPalette::PlaceholderText, white);
    }
    // Disabled text in the high-contrast themes' own colour for it.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    return p;
}

} // namespace

std::string AccessibleNameOf(CWnd& window, int id) {
    QWidget* w = ControlOf(window, id);
    return w ? w->accessibleName().toStdString() : std::string();
}

std::string AccessibleDescriptionOf(CWnd& window, int id) {
    QWidget* w = ControlOf(window, id);
    return w ? w->accessibleDescription().toStdString() : std::string();
}

std::string BuddyLabelOf(CWnd& window, int id) {
    QWidget* w = ControlOf(window, id);
    if (!w || !w->parentWidget())
        return {};
    for (QLabel* label : w->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == w)
            return label->text().toStdString();
    return {};
}

void SetPalette(TestPalette palette) {
    if (!StartPalette())
        StartPalette() = QApplication::palette();
    QApplication::setPalette(palette == TestPalette::Standard ? *StartPalette()
                                                              : HighContrastBlack());
    // The toolkit tells the open windows of the change through its event
    // queue, as it does when a desktop's theme changes; delivered here, so
    // that the next step sees them changed. Only those: the scripted user's
    // next step waits in the same queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PaletteChange);
}

} // namespace afxtest
