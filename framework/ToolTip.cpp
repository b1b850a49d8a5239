// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Tooltips that the program sets on its controls, and a picture of one shown.
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/Screenshot.h"
#include "framework/Wnd.h"

#include <QApplication>
#include <QPixmap>
#include <QToolTip>
#include <QVariant>

void CWnd::SetToolTip(LPCSTR text) {
    afx::WindowState* state = afx::StateOf(this);
    if (!state)
        return;
    const QString value = QString::fromUtf8(text ? text : "");
    // Kept beside the tooltip, so that an edit field knows not to replace it
    // with its clipped text when that text or the field's size changes.
    state->widget->setProperty(afx::kProgramToolTipProperty, value);
    state->widget->setToolTip(value);
}

BOOL AfxSaveWindowImageWithToolTip(const CWnd* window, int id, LPCSTR path) {
    QWidget* top = AfxWidgetOf(window);
    QWidget* control = window ? AfxWidgetOf(window->GetDlgItem(id)) : nullptr;
    if (!top || !control || !path || control->toolTip().isEmpty())
        return FALSE;

    // The toolkit's own tooltip window, placed where a resting pointer puts it.
    const QPoint pointer = control->mapToGlobal(control->rect().center());
    QToolTip::showText(pointer, control->toolTip(), control);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    if (!tip) {
        QToolTip::hideText();
        return FALSE;
    }
    const QRect windowRect(top->mapToGlobal(QPoint(0, 0)), top->size());
    const QRect tipRect(tip->pos(), tip->size());
    const QRect whole = windowRect.united(tipRect);

    QPixmap image(whole.size());
    image.fill(QColor(0x3a, 0x6e, 0xa5)); // a desktop behind the window
    {
        QPainter painter(&image);
        painter.drawPixmap(windowRect.topLeft() - whole.topLeft(), top->grab());
        painter.drawPixmap(tipRect.topLeft() - whole.topLeft(), tip->grab());
    }
    QToolTip::hideText();
    return image.save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}
