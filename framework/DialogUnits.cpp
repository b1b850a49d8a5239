// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/DialogUnits.h"

#include "framework/Internal.h"
#include "framework/WinApp.h"

#include <QFontInfo>
#include <QFontMetrics>

int AfxFontPixelSize(int pointSize) {
    return MulDiv(pointSize, 96, 72);
}

DialogBaseUnits AfxBaseUnitsFromMetrics(int lettersAdvance, int lineHeight) {
    return {(lettersAdvance / 26 + 1) / 2, lineHeight};
}

QFont afx::DialogFont(LPCSTR face, int pointSize) {
    QFont font(QString::fromUtf8(face ? face : ""));
    font.setPixelSize(AfxFontPixelSize(pointSize));
    return font;
}

DialogBaseUnits AfxDialogBaseUnits(LPCSTR face, int pointSize) {
    AfxEnsureToolkit();
    const QFontMetrics metrics(afx::DialogFont(face, pointSize));
    const int advance = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return AfxBaseUnitsFromMetrics(advance, metrics.height());
}

CRect AfxDialogUnitsToPixels(int x, int y, int cx, int cy, DialogBaseUnits base) {
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return CRect(left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8));
}

CString AfxResolvedFontFamily(LPCSTR face) {
    AfxEnsureToolkit();
    return CString(QFontInfo(afx::DialogFont(face, 9)).family().toUtf8().toStdString());
}
