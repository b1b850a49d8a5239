// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader and a user who cannot tell colours apart get from the
// windows built from templates: the names and descriptions the resource table
// gives each field, the labels that stand for them as their buddies, the
// dialog role of every window, the program's own tooltip of a field when it
// takes the keyboard focus (and as its description), and read-only fields
// that differ from input fields in the shape of their frame, whatever the
// palette.
#include "framework/Internal.h"
#include "framework/QtBridge.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace afx {
namespace {

constexpr char kLiveProperty[] = "afxLive";
constexpr char kAnnouncePendingProperty[] = "afxAnnouncePending";
constexpr char kAnnouncerName[] = "afxAnnouncer";
constexpr int kAnnouncerLifeMs = 5000;

// The description the resource table gives a field, kept for when the
// program takes its own tooltip away again.
constexpr char kTableDescriptionProperty[] = "afxTableDescription";
// The description the program has set, which stands before both.
constexpr char kProgramDescriptionProperty[] = "afxProgramDescription";

// Every window the framework builds from a template is a plain QWidget (the
// boxes are the toolkit's own, read as alerts). Without this the toolkit
// calls such a window a client area, which AT-SPI reports as a filler, and a
// screen reader then neither announces it as a window nor reads its texts.
QAccessibleInterface* DialogRoleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->objectName() == QLatin1String(kAnnouncerName))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (widget->metaObject() != &QWidget::staticMetaObject || !widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Dialog);
}

QString ProgramToolTip(const QWidget* widget) {
    return widget->property(kProgramToolTipProperty).toString();
}

// The program's description when it has set one, else its tooltip, else the
// table's description.
void UpdateDescription(QWidget* widget) {
    const QString own = widget->property(kProgramDescriptionProperty).toString();
    const QString tip = ProgramToolTip(widget);
    const QString description =
        !own.isEmpty()
            ? own
            : (tip.isEmpty() ? widget->property(kTableDescriptionProperty).toString() : tip);
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

// A read-only field sits on the window's face colour: set again whenever
// the palette changes under it (a high-contrast theme chosen while the
// program runs), else it would keep the face colour of the old palette.
void MatchFaceColour(QLineEdit* edit) {
    QPalette palette = edit->palette();
    bool changed = false;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (palette.brush(group, QPalette::Base) == palette.brush(group, QPalette::Window))
            continue;
        palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
        changed = true;
    }
    if (changed)
        edit->setPalette(palette);
}

constexpr char kTipAfterReleaseProperty[] = "afxToolTipAfterKeyRelease";

bool IsModifier(int key) {
    return key >= Qt::Key_Shift && key <= Qt::Key_ScrollLock;
}

// Below the field, where it covers no other field of its row.
void ShowProgramToolTip(QLineEdit* edit) {
    if (const QString tip = ProgramToolTip(edit); !tip.isEmpty())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), tip, edit);
}

// Watches every edit field of a template window.
class FieldWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            // The tooltip a resting pointer shows, for the keyboard: the
            // consistency ratio and the best change live there. The toolkit
            // takes a tooltip away at the release of any key, so when Tab
            // brought the focus here it is shown again once Tab comes up.
            // Not when the focus only comes back with its window's
            // activation (a page opening, a box closing): the user has not
            // moved to the field, and a tip would cover the row below it.
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
                break;
            edit->setProperty(kTipAfterReleaseProperty, true);
            ShowProgramToolTip(edit);
            break;
        case QEvent::KeyRelease:
            if (edit->property(kTipAfterReleaseProperty).toBool() &&
                !IsModifier(static_cast<QKeyEvent*>(event)->key())) {
                edit->setProperty(kTipAfterReleaseProperty, false);
                ShowProgramToolTip(edit);
            }
            break;
        case QEvent::FocusOut:
            edit->setProperty(kTipAfterReleaseProperty, false);
            if (!ProgramToolTip(edit).isEmpty())
                QToolTip::hideText();
            break;
        case QEvent::ToolTipChange:
            UpdateDescription(edit);
            if (edit->hasFocus())
                ShowProgramToolTip(edit);
            break;
        case QEvent::PaletteChange:
            if (edit->isReadOnly())
                MatchFaceColour(edit);
            break;
        default:
            break;
        }
        return false;
    }
};

FieldWatcher& Watcher() {
    static auto* watcher = new FieldWatcher(); // lives as long as the process
    return *watcher;
}

QWidget* ControlWidget(const WindowState& dialog, int id) {
    for (const auto& control : dialog.controls)
        if (const WindowState* cs = StateOf(control.get()); cs && cs->id == id)
            return cs->widget;
    return nullptr;
}

// The colour of a frame line: halfway between the window's text and face, so
// it stands out on the face in a light, a dark and a high-contrast palette.
QColor FrameColour(const QPalette& palette) {
    const QColor a = palette.color(QPalette::WindowText);
    const QColor b = palette.color(QPalette::Window);
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// A notification that a screen reader speaks as it appears, whatever has the
// focus: the toolkit of this version has no announcement of its own, and a
// text change of a field without the focus is not read. An empty child of
// the window, shown (for a screen reader only) with the text as its name.
void Announce(QWidget* window, const QString& text) {
    if (!QAccessible::isActive() || text.isEmpty())
        return;
    // A new one each time: a notification shown again right after it was
    // hidden is not told as shown. Each goes a while after it came, once the
    // screen reader has read it.
    auto* announcer = new QWidget(window);
    announcer->setObjectName(QLatin1String(kAnnouncerName));
    announcer->setFocusPolicy(Qt::NoFocus);
    announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    announcer->setGeometry(0, 0, 1, 1);
    announcer->setAccessibleName(text);
    announcer->show();
    QTimer::singleShot(kAnnouncerLifeMs, announcer, &QObject::deleteLater);
}

// A screen reader drops a notification that comes among a flood of events,
// and a page's Compute floods it (every field's new text), so the notice
// waits a little after the last text, and for the window to be active again
// (a box may be over it), at most a few seconds.
constexpr int kAnnounceDelayMs = 300;
constexpr int kAnnounceTries = 40;

void AnnounceWhenActive(QPointer<QWidget> field, int triesLeft) {
    QTimer::singleShot(kAnnounceDelayMs, field, [field, triesLeft] {
        if (!field)
            return;
        if (!field->isVisible()) {
            field->setProperty(kAnnouncePendingProperty, false);
            return;
        }
        if (!field->window()->isActiveWindow() && triesLeft > 0) {
            AnnounceWhenActive(field, triesLeft - 1);
            return;
        }
        field->setProperty(kAnnouncePendingProperty, false);
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(field.data()))
            text = edit->text();
        if (const QString tip = ProgramToolTip(field); !tip.isEmpty())
            text += QLatin1Char(' ') + tip;
        Announce(field->window(), text);
    });
}

} // namespace

void FieldTextSet(QWidget* field) {
    if (!field->property(kLiveProperty).toBool() || !QAccessible::isActive() ||
        field->property(kAnnouncePendingProperty).toBool())
        return;
    field->setProperty(kAnnouncePendingProperty, true);
    AnnounceWhenActive(field, kAnnounceTries);
}

void SetProgramDescription(QWidget* widget, const QString& text) {
    widget->setProperty(kProgramDescriptionProperty, text);
    UpdateDescription(widget);
}

// Once the toolkit has started: its own widget factory, installed by the
// application object, would otherwise answer first.
void InstallAccessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(DialogRoleFactory);
}

void ApplyAccessibility(WindowState& dialog, const DialogTemplate& t) {
    for (const auto& control : dialog.controls) {
        WindowState* cs = StateOf(control.get());
        if (!cs || cs->kind != ControlKind::Edit)
            continue;
        cs->widget->installEventFilter(&Watcher());
    }
    const AccessibleDialog* table = AfxFindAccessibleDialog(t.id);
    if (!table)
        return;
    if (table->name)
        dialog.widget->setAccessibleName(QString::fromUtf8(table->name));
    for (const AccessibleControl& a : table->controls) {
        QWidget* w = ControlWidget(dialog, a.id);
        if (!w)
            continue;
        if (a.name)
            w->setAccessibleName(QString::fromUtf8(a.name));
        w->setProperty(kLiveProperty, a.live);
        w->setProperty(kTableDescriptionProperty,
                       QString::fromUtf8(a.description ? a.description : ""));
        UpdateDescription(w);
        if (a.label >= 0 && static_cast<std::size_t>(a.label) < dialog.controls.size())
            if (auto* label = qobject_cast<QLabel*>(AfxWidgetOf(dialog.controls[a.label].get())))
                label->setBuddy(w);
    }
}

void PaintFieldFrame(QLineEdit* edit) {
    if (!edit->hasFrame())
        return;
    QPainter painter(edit);
    // Lines wholly inside the field, so that a scaled screen (1.5, 2) shows
    // every side of them, none cut in half at the edge.
    const QRectF r = QRectF(edit->rect());
    // The field with the focus keeps the style's mark of it, the highlight.
    QPen pen(edit->hasFocus() ? edit->palette().color(QPalette::Highlight)
                              : FrameColour(edit->palette()),
             1);
    if (edit->isReadOnly()) {
        // Flat and dotted: the style's sunken frame is painted over with the
        // face colour, so the field reads as shown, not typed into, even
        // where the palette makes its face and the input fields' alike.
        painter.setPen(QPen(edit->palette().color(QPalette::Window), 2));
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        pen.setStyle(Qt::DotLine);
    }
    painter.setPen(pen);
    painter.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace afx

void CWnd::SetAccessibleDescription(LPCSTR text) {
    if (afx::WindowState* state = afx::StateOf(this))
        afx::SetProgramDescription(state->widget, QString::fromUtf8(text ? text : ""));
}
