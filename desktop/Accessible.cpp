// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <QWidget>

namespace desktop {

namespace {

constexpr char kAnnouncerName[] = "desktopAnnouncer";
constexpr int kAnnouncerLifeMs = 5000;
constexpr int kAfterMenuMs = 300;

constexpr char kCaptionProperty[] = "desktopCaption";

// A label read by the text it shows, its caption as the description, and
// its text to be read through as a screen reader reads a field's.
class TextLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TextLabelAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return Shown();
        if (t == QAccessible::Description)
            return object()->property(kCaptionProperty).toString();
        return QAccessibleWidget::text(t);
    }

    // The text interface over the label's plain text; nothing to select.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

private:
    QString Shown() const { return static_cast<const QLabel*>(object())->text(); }
};

QAccessibleInterface* ClassWindowFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QWidget") &&
        object->objectName() == QLatin1String(kAnnouncerName))
        return new QAccessibleWidget(widget, QAccessible::Notification);
    if (className == QLatin1String("CBandChart") || className == QLatin1String("CHistogramChart") ||
        className == QLatin1String("CMarginChart") || className == QLatin1String("CIntervalChart"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    if (className == QLatin1String("QLabel") && object->property(kCaptionProperty).isValid())
        return new TextLabelAccessible(static_cast<QLabel*>(widget));
    return nullptr;
}

} // namespace

// The chooser accepts a typed name with its completion still open (Return
// reaches the completion first); the toolkit then has no active window to
// give the focus back to, and under the accessibility bridge no key or focus
// reaches the window under it again. So the popups go, and the window is
// activated here.
void GiveBackAfterChooser(QWidget* owner) {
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

} // namespace desktop

namespace desktop {

// The toolkit of this version has no announcement, and a screen reader does
// not read a text change of a label without the focus; it speaks a
// notification as it appears. An empty child of the window, shown with the
// text as its name.
void Announce(QWidget* window, const QString& text) {
    if (!QAccessible::isActive() || text.isEmpty())
        return;
    InstallAccessibility();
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

} // namespace desktop

namespace desktop {

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ClassWindowFactory);
        return true;
    }();
    (void)installed;
}

void ReadByText(QLabel* label, const QString& caption) {
    InstallAccessibility();
    label->setProperty(kCaptionProperty, caption);
    // An interface the toolkit made before (a name or text set) is
    // forgotten, so that the next one comes from the factory above.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && !dynamic_cast<TextLabelAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

namespace {

// Its own menu: by each column, ascending and descending.
void ShowSortMenu(QTableView* table, QPoint at) {
    QAbstractItemModel* model = table->model();
    if (!model)
        return;
    QMenu menu(table);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const QString word = QString::fromUtf8(order == Qt::AscendingOrder ? "升序" : "降序");
            QAction* action =
                menu.addAction(QString::fromUtf8("按 %1 排序（%2）").arg(heading, word));
            action->setData(QVariantList{column, static_cast<int>(order),
                                         QString::fromUtf8("已按 %1 %2排序").arg(heading, word)});
        }
    }
    // The first entry current, so that a screen reader reads where it is.
    if (!menu.actions().isEmpty())
        menu.setActiveAction(menu.actions().front());
    const QAction* chosen = menu.exec(at);
    if (!chosen)
        return;
    const QVariantList what = chosen->data().toList();
    table->sortByColumn(what[0].toInt(), static_cast<Qt::SortOrder>(what[1].toInt()));
    // Once the menu has gone and the focus is back in the table.
    QTimer::singleShot(kAfterMenuMs, table,
                       [table, said = what[2].toString()] { Announce(table->window(), said); });
}

class TableKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* table = qobject_cast<QTableView*>(object);
        if (!table) {
            // The viewport: a right click there.
            table = object->parent() ? qobject_cast<QTableView*>(object->parent()) : nullptr;
            if (!table || event->type() != QEvent::ContextMenu)
                return false;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            // A cell current, so that the screen reader says where the
            // focus is, and Down goes to row 2, not to row 1.
            if (QAbstractItemModel* model = table->model();
                model && model->rowCount() > 0 && !table->currentIndex().isValid())
                table->setCurrentIndex(model->index(0, 0));
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
                ShowSortMenu(table, table->viewport()->mapToGlobal(
                                        table->visualRect(table->currentIndex()).center()));
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            ShowSortMenu(table, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void MakeTableKeyboardFriendly(QTableView* table) {
    table->setTabKeyNavigation(false);
    auto* keys = new TableKeys(table);
    table->installEventFilter(keys);
    table->viewport()->installEventFilter(keys);
}

} // namespace desktop
