// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/testing/ScriptedUser.h"

#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/Screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <map>

namespace afxtest {

using afx::ModalRun;

struct Step {
    std::string name;
    bool answersBox = false;
    bool anyRun = false; // acts on a dialog and a box alike (a snapshot)
    std::function<void(ScriptedUser::Impl&)> act;
    bool answersChooser = false;
    bool answersMenu = false; // acts on the popup menu that is open
};

struct ScriptedUser::Impl : afx::ModalObserver {
    std::deque<Step> steps;
    std::vector<BoxRecord> boxes;
    std::vector<ChooserRecord> choosers;
    std::map<const ModalRun*, std::size_t> boxIndex;
    std::vector<std::string> failures;
    int idleLimitMs = 5000;
    QObject context; // owns the posted steps and the watchdog
    QTimer watchdog;
    QElapsedTimer sinceProgress;
    QElapsedTimer sinceExhausted;
    bool exhaustedTiming = false;
    QElapsedTimer waitClock; // runs while a Wait step holds the next one
    int waitMs = 0;
    QPointer<QMenu> openMenu; // the popup menu shown now, if any

    Impl() {
        watchdog.setInterval(50);
        QObject::connect(&watchdog, &QTimer::timeout, &context, [this] { Watch(); });
        sinceProgress.start();
    }

    void Fail(const std::string& what) {
        failures.push_back(what);
        ADD_FAILURE() << "scripted user: " << what;
    }

    static ModalRun* Innermost() {
        auto& runs = afx::ModalRuns();
        return runs.empty() ? nullptr : runs.back();
    }

    void Post() {
        QTimer::singleShot(0, &context, [this] { Drive(); });
    }

    void RunStarted(ModalRun& run) override {
        watchdog.start();
        sinceProgress.restart();
        if (run.kind == ModalRun::Kind::Chooser) {
            ChooserRecord record;
            record.caption = run.caption;
            record.owner = run.owner;
            if (auto* chooser = qobject_cast<QFileDialog*>(run.window.data())) {
                record.save = chooser->acceptMode() == QFileDialog::AcceptSave;
                record.directory = chooser->directory().absolutePath().toStdString();
                for (const QString& f : chooser->nameFilters())
                    record.filters.push_back(f.toStdString());
            }
            choosers.push_back(record);
            auto next =
                std::find_if(steps.begin(), steps.end(), [](const Step& s) { return !s.anyRun; });
            if (next == steps.end() || !next->answersChooser) {
                Fail("a file chooser came that the script did not expect: \"" + run.caption + "\"" +
                     (steps.empty() ? std::string(" (no steps left)")
                                    : ", next step " + steps.front().name));
                run.end(IDCANCEL);
                return;
            }
        }
        if (run.kind == ModalRun::Kind::Box) {
            BoxRecord record;
            record.caption = run.caption;
            record.text = run.text;
            record.icon = run.icon;
            record.owner = run.owner;
            record.language = run.language;
            // What the button shows, not what was asked of it.
            record.buttonText =
                run.button ? run.button->text().toStdString() : std::string(run.buttonText);
            record.width = run.window ? run.window->width() : 0;
            // Snapshots may come first: a picture of the box before its answer.
            auto next =
                std::find_if(steps.begin(), steps.end(), [](const Step& s) { return !s.anyRun; });
            record.expected = next != steps.end() && next->answersBox;
            boxes.push_back(record);
            boxIndex[&run] = boxes.size() - 1;
            if (!record.expected) {
                Fail("a message box came that the script did not expect: caption \"" + run.caption +
                     "\", text \"" + run.text + "\"" +
                     (steps.empty() ? std::string(" (no steps left)")
                                    : ", next step " + steps.front().name));
                run.end(IDOK);
                return;
            }
        }
        Post();
    }

    void MenuStarted(QMenu& menu) override {
        openMenu = &menu;
        sinceProgress.restart();
        Post();
    }

    void MenuEnded(QMenu&) override {
        openMenu = nullptr;
        sinceProgress.restart();
        Post();
    }

    void RunEnded(ModalRun& run) override {
        boxIndex.erase(&run);
        sinceProgress.restart();
        Post();
    }

    void Drive() {
        if (steps.empty())
            return;
        if (waitMs > 0) {
            const qint64 left = waitMs - waitClock.elapsed();
            if (left > 0) {
                sinceProgress.restart();
                QTimer::singleShot(static_cast<int>(left), &context, [this] { Drive(); });
                return;
            }
            waitMs = 0;
        }
        ModalRun* run = Innermost();
        if (!run)
            return; // the next step waits for a run to open
        if (run->ended) {
            Post(); // the run is closing; the step goes to whatever is innermost then
            return;
        }
        // A menu open (one a step or a check opened) holds the steps that
        // are not about it; the idle limit ends the wait.
        if (openMenu && !steps.front().answersMenu && !steps.front().anyRun)
            return;
        if (!openMenu && steps.front().answersMenu) {
            // The menu a step before this one asked for has not come.
            Step step = std::move(steps.front());
            steps.pop_front();
            Fail("step " + step.name + " but no popup menu is open");
            Post();
            return;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        sinceProgress.restart();
        if (step.answersMenu) {
            step.act(*this);
        } else if (step.anyRun) {
            step.act(*this);
        } else if (run->kind == ModalRun::Kind::Chooser && !step.answersChooser) {
            Fail("step " + step.name + " while a file chooser is open");
            run->end(IDCANCEL);
        } else if (run->kind != ModalRun::Kind::Chooser && step.answersChooser) {
            Fail("step " + step.name + " but no file chooser is open");
        } else if (run->kind == ModalRun::Kind::Box && !step.answersBox) {
            Fail("step " + step.name + " while a message box is open: \"" + run->text + "\"");
            run->end(IDOK);
        } else if (run->kind == ModalRun::Kind::Dialog && step.answersBox) {
            Fail("step " + step.name + " but no message box is open");
        } else {
            step.act(*this);
        }
        Post();
    }

    void EndAllRuns() {
        if (openMenu)
            openMenu->close();
        auto runs = afx::ModalRuns();
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
            if (!(*it)->ended)
                (*it)->end(-1);
    }

    void Watch() {
        if (afx::ModalRuns().empty()) {
            exhaustedTiming = false;
            return;
        }
        if (steps.empty()) {
            if (!exhaustedTiming) {
                exhaustedTiming = true;
                sinceExhausted.start();
            } else if (sinceExhausted.elapsed() > 500) {
                exhaustedTiming = false;
                Fail("the script has ended but a window is still open: \"" + InnermostCaption() +
                     "\"");
                EndAllRuns();
            }
            return;
        }
        exhaustedTiming = false;
        if (sinceProgress.elapsed() > idleLimitMs) {
            Fail("no step could run for " + std::to_string(idleLimitMs) + " ms; next step " +
                 steps.front().name);
            steps.clear();
            EndAllRuns();
        }
    }

    // Step helpers
    CWnd* Dialog(const std::string& step) {
        CWnd* w = InnermostWindow();
        if (!w)
            Fail(step + ": no dialog is open");
        return w;
    }

    QWidget* Control(const std::string& step, int id) {
        CWnd* dialog = Dialog(step);
        if (!dialog)
            return nullptr;
        CWnd* item = dialog->GetDlgItem(id);
        QWidget* w = AfxWidgetOf(item);
        if (!w) {
            Fail(step + ": the window has no control " + std::to_string(id));
            return nullptr;
        }
        if (!w->isVisible()) {
            Fail(step + ": control " + std::to_string(id) + " is hidden");
            return nullptr;
        }
        if (!w->isEnabled()) {
            Fail(step + ": control " + std::to_string(id) + " is disabled");
            return nullptr;
        }
        return w;
    }

    void Key(const std::string& step, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ModalRun* run = Innermost();
        QWidget* window = run ? run->window.data() : nullptr;
        if (!window) {
            Fail(step + ": no window is open");
            return;
        }
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &press);
        if (QWidget* still = run->window.data()) {
            QWidget* releaseTarget = still->focusWidget() ? still->focusWidget() : still;
            QKeyEvent release(QEvent::KeyRelease, key, mods);
            QApplication::sendEvent(releaseTarget, &release);
        }
    }
};

ScriptedUser::ScriptedUser() : m_impl(std::make_unique<Impl>()) {
    afx::UseTestClock(true);
    afx::UseNativeChoosers(false);
    afx::SetModalObserver(m_impl.get());
}

ScriptedUser::~ScriptedUser() {
    afx::SetModalObserver(nullptr);
    afx::UseTestClock(false);
    afx::UseNativeChoosers(true);
    if (!m_impl->steps.empty()) {
        std::string names;
        for (const Step& s : m_impl->steps)
            names += " " + s.name;
        m_impl->Fail("steps never ran:" + names);
    }
}

#define AFXTEST_STEP(label, answers, body)                                                         \
    m_impl->steps.push_back(                                                                       \
        Step{label, answers, false, [=]([[maybe_unused]] Impl & self) body, false});               \
    return *this

ScriptedUser& ScriptedUser::Type(int id, std::string text) {
    const std::string name = "Type(" + std::to_string(id) + ", \"" + text + "\")";
    AFXTEST_STEP(name, false, {
        QWidget* w = self.Control(name, id);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (w && !edit)
            self.Fail(name + ": control is not an edit field");
        if (!edit)
            return;
        if (edit->isReadOnly()) {
            self.Fail(name + ": the field is read-only");
            return;
        }
        edit->window()->activateWindow();
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        edit->insert(QString::fromUtf8(text));
    });
}

ScriptedUser& ScriptedUser::Click(int id) {
    const std::string name = "Click(" + std::to_string(id) + ")";
    AFXTEST_STEP(name, false, {
        QWidget* w = self.Control(name, id);
        auto* button = qobject_cast<QPushButton*>(w);
        if (w && !button)
            self.Fail(name + ": control is not a push button");
        if (!button)
            return;
        if (button->focusPolicy() & Qt::ClickFocus)
            button->setFocus(Qt::MouseFocusReason);
        button->click();
    });
}

ScriptedUser& ScriptedUser::PressEnter() {
    AFXTEST_STEP("PressEnter()", false, { self.Key("PressEnter()", Qt::Key_Return); });
}

ScriptedUser& ScriptedUser::PressEscape() {
    AFXTEST_STEP("PressEscape()", false, { self.Key("PressEscape()", Qt::Key_Escape); });
}

ScriptedUser& ScriptedUser::PressTab() {
    AFXTEST_STEP("PressTab()", false, { self.Key("PressTab()", Qt::Key_Tab); });
}

ScriptedUser& ScriptedUser::PressHelp() {
    AFXTEST_STEP("PressHelp()", false, { self.Key("PressHelp()", Qt::Key_F1); });
}

ScriptedUser& ScriptedUser::CloseWindow() {
    AFXTEST_STEP("CloseWindow()", false, {
        if (CWnd* dialog = self.Dialog("CloseWindow()"))
            AfxWidgetOf(dialog)->close();
    });
}

ScriptedUser& ScriptedUser::SystemCommand(UINT id) {
    const std::string name = "SystemCommand(" + std::to_string(id) + ")";
    AFXTEST_STEP(name, false, {
        if (CWnd* dialog = self.Dialog(name))
            if (!afx::ChooseSystemMenuItem(dialog, id))
                self.Fail(name + ": the system menu has no such entry, or it is greyed");
    });
}

ScriptedUser& ScriptedUser::LeftClick(int x, int y) {
    const std::string name = "LeftClick(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    AFXTEST_STEP(name, false, {
        CWnd* dialog = self.Dialog(name);
        if (!dialog)
            return;
        QWidget* window = AfxWidgetOf(dialog);
        const QPoint at(x, y);
        QWidget* target = window->childAt(at);
        if (!target)
            target = window;
        const QPointF local = target->mapFrom(window, at);
        const QPointF global = window->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        if (afx::StateOf(afx::HandleOf(window)))
            QApplication::sendEvent(target, &release);
    });
}

ScriptedUser& ScriptedUser::AdvanceClock(UINT ms) {
    AFXTEST_STEP("AdvanceClock(" + std::to_string(ms) + ")", false, { afx::AdvanceTestClock(ms); });
}

ScriptedUser& ScriptedUser::Wait(int ms) {
    // With a box open as well as with a dialog.
    m_impl->steps.push_back(Step{"Wait(" + std::to_string(ms) + ")", false, true,
                                 [=](Impl& self) {
                                     self.waitMs = ms;
                                     self.waitClock.start();
                                 },
                                 false});
    return *this;
}

ScriptedUser& ScriptedUser::Check(std::function<void(CWnd& window)> check) {
    AFXTEST_STEP("Check", false, {
        if (CWnd* dialog = self.Dialog("Check"))
            check(*dialog);
    });
}

ScriptedUser& ScriptedUser::Snapshot(std::string path) {
    m_impl->steps.push_back(Step{"Snapshot(" + path + ")", false, true, [=](Impl& self) {
                                     ModalRun* run = Impl::Innermost();
                                     QWidget* w = run ? run->window.data() : nullptr;
                                     if (!w || !w->grab().save(QString::fromUtf8(path), "PNG"))
                                         self.Fail("Snapshot(" + path +
                                                   "): could not write the image");
                                 }});
    return *this;
}

ScriptedUser& ScriptedUser::OpenContextMenu(int id) {
    const std::string name = "OpenContextMenu(" + std::to_string(id) + ")";
    AFXTEST_STEP(name, false, {
        auto* edit = qobject_cast<QLineEdit*>(self.Control(name, id));
        if (!edit) {
            self.Fail(name + ": control is not an edit field");
            return;
        }
        edit->setFocus(Qt::MouseFocusReason);
        // A right click in the middle of the field: the menu it asks for
        // stays open for the steps that follow.
        const QPoint at = edit->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &event);
    });
}

namespace {

// An entry's text as the user reads it: no mnemonic marks, the part before
// a tab (the key column) alone.
std::string EntryText(const QAction* action) {
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return (tab < 0 ? text : text.left(tab)).toStdString();
}

} // namespace

#define AFXTEST_MENU_STEP(label, body)                                                             \
    m_impl->steps.push_back(                                                                       \
        Step{label, false, false, [=]([[maybe_unused]] Impl & self) body, false, true});           \
    return *this

ScriptedUser& ScriptedUser::ChooseMenuEntry(std::string text) {
    const std::string name = "ChooseMenuEntry(\"" + text + "\")";
    AFXTEST_MENU_STEP(name, {
        QMenu* menu = self.openMenu;
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && EntryText(action) == text)
                found = action;
        if (!found || !found->isEnabled()) {
            self.Fail(name + ": the menu has no such entry, or it is greyed");
            menu->close();
            return;
        }
        // As the keyboard chooses it: the entry highlighted, then Enter.
        menu->setActiveAction(found);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
    });
}

ScriptedUser& ScriptedUser::CheckMenu(std::function<void(const std::vector<MenuEntry>&)> check) {
    AFXTEST_MENU_STEP("CheckMenu", {
        std::vector<MenuEntry> entries;
        for (QAction* action : self.openMenu->actions()) {
            MenuEntry entry;
            entry.separator = action->isSeparator();
            if (!entry.separator) {
                entry.text = EntryText(action);
                const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
                if (tab >= 0)
                    entry.key = action->text().mid(tab + 1).toStdString();
                entry.enabled = action->isEnabled();
                entry.checked = action->isChecked();
            }
            entries.push_back(entry);
        }
        check(entries);
    });
}

ScriptedUser& ScriptedUser::CloseMenu() {
    AFXTEST_MENU_STEP("CloseMenu", { self.openMenu->close(); });
}

ScriptedUser& ScriptedUser::SnapshotMenu(std::string path) {
    const std::string name = "SnapshotMenu(" + path + ")";
    AFXTEST_MENU_STEP(name, {
        QMenu* menu = self.openMenu;
        ModalRun* run = Impl::Innermost();
        QWidget* window = run ? run->window.data() : nullptr;
        if (!window) {
            self.Fail(name + ": no window is open");
            menu->close();
            return;
        }
        const QPixmap picture = window->grab();
        const QPixmap menuPicture = menu->grab();
        const QPoint at = window->mapFromGlobal(menu->pos());
        // The window grows to the right and below where the menu runs past it.
        QPixmap canvas(std::max(picture.width(), at.x() + menuPicture.width()),
                       std::max(picture.height(), at.y() + menuPicture.height()));
        canvas.fill(Qt::darkGray);
        {
            QPainter painter(&canvas);
            painter.drawPixmap(0, 0, picture);
            painter.drawPixmap(at, menuPicture);
        }
        menu->close();
        if (!canvas.save(QString::fromUtf8(path), "PNG"))
            self.Fail(name + ": could not write the image");
    });
}

#undef AFXTEST_MENU_STEP

ScriptedUser& ScriptedUser::SnapshotContextMenu(int id, std::string path) {
    return OpenContextMenu(id).SnapshotMenu(std::move(path));
}

ScriptedUser& ScriptedUser::ChooseFile(std::string path) {
    const std::string name = "ChooseFile(" + path + ")";
    m_impl->steps.push_back(Step{
        name, false, false,
        [=](Impl& self) {
            ModalRun* run = Impl::Innermost();
            auto* chooser = qobject_cast<QFileDialog*>(run->window.data());
            if (!chooser) {
                self.Fail(name + ": the chooser is not the toolkit's");
                run->end(IDCANCEL);
                return;
            }
            // The toolkit's chooser asks in a box of its own,
            // which no step can answer, before it opens a
            // missing file or replaces one: not in a script.
            const QFileInfo file(chooser->directory(), QString::fromUtf8(path));
            const bool save = chooser->acceptMode() == QFileDialog::AcceptSave;
            if (!save && !file.exists()) {
                self.Fail(name + ": there is no such file to open");
                run->end(IDCANCEL);
                return;
            }
            if (save && file.exists() && !chooser->testOption(QFileDialog::DontConfirmOverwrite)) {
                self.Fail(name + ": the file is there already");
                run->end(IDCANCEL);
                return;
            }
            // As typed into its name field, then 打开 or 保存.
            chooser->selectFile(QString::fromUtf8(path));
            QMetaObject::invokeMethod(chooser, "accept");
        },
        true});
    return *this;
}

ScriptedUser& ScriptedUser::CancelChooser() {
    m_impl->steps.push_back(Step{"CancelChooser()", false, false,
                                 [](Impl&) { Impl::Innermost()->end(IDCANCEL); }, true});
    return *this;
}

ScriptedUser& ScriptedUser::PressKey(std::string key) {
    const std::string name = "PressKey(" + key + ")";
    AFXTEST_STEP(name, false, {
        const QKeySequence sequence(QString::fromStdString(key), QKeySequence::PortableText);
        if (sequence.isEmpty()) {
            self.Fail(name + ": not a key");
            return;
        }
        const QKeyCombination combination = sequence[0];
        self.Key(name, combination.key(), combination.keyboardModifiers());
    });
}

ScriptedUser& ScriptedUser::SnapshotSystemMenu(std::string path) {
    const std::string name = "SnapshotSystemMenu(" + path + ")";
    AFXTEST_STEP(name, false, {
        CWnd* dialog = self.Dialog(name);
        std::unique_ptr<QMenu> menu = dialog ? afx::BuildSystemMenu(dialog) : nullptr;
        if (!menu) {
            self.Fail(name + ": the window has no system menu");
            return;
        }
        QWidget* window = AfxWidgetOf(dialog);
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        const QPixmap picture = window->grab();
        const QPixmap menuPicture = menu->grab();
        QPixmap canvas(std::max(picture.width(), menuPicture.width()),
                       std::max(picture.height(), menuPicture.height()));
        canvas.fill(Qt::darkGray);
        {
            QPainter painter(&canvas);
            painter.drawPixmap(0, 0, picture);
            painter.drawPixmap(0, 0, menuPicture);
        }
        menu->close();
        if (!canvas.save(QString::fromUtf8(path), "PNG"))
            self.Fail(name + ": could not write the image");
    });
}

ScriptedUser& ScriptedUser::AnswerBox(std::function<void(const BoxRecord&)> check) {
    AFXTEST_STEP("AnswerBox()", true, {
        ModalRun* run = Impl::Innermost();
        auto it = self.boxIndex.find(run);
        if (check && it != self.boxIndex.end())
            check(self.boxes[it->second]);
        if (run->button)
            run->button->click();
        else
            run->end(IDOK);
    });
}

#undef AFXTEST_STEP

const std::vector<BoxRecord>& ScriptedUser::Boxes() const {
    return m_impl->boxes;
}
const std::vector<ChooserRecord>& ScriptedUser::Choosers() const {
    return m_impl->choosers;
}
const std::vector<std::string>& ScriptedUser::Failures() const {
    return m_impl->failures;
}
std::size_t ScriptedUser::StepsLeft() const {
    return m_impl->steps.size();
}
void ScriptedUser::SetIdleLimit(int ms) {
    m_impl->idleLimitMs = ms;
}

PictureServiceFailure::PictureServiceFailure(What what) : m_what(what) {
    (what == Allocation ? afx::TestPictureServiceFaults().allocation
                        : afx::TestPictureServiceFaults().render) = true;
}

PictureServiceFailure::~PictureServiceFailure() {
    (m_what == Allocation ? afx::TestPictureServiceFaults().allocation
                          : afx::TestPictureServiceFaults().render) = false;
}

CWnd* InnermostWindow() {
    ModalRun* run = ScriptedUser::Impl::Innermost();
    return (run && run->kind == ModalRun::Kind::Dialog) ? run->dialog : nullptr;
}

int FocusedControlId() {
    ModalRun* run = ScriptedUser::Impl::Innermost();
    QWidget* w = run ? run->window.data() : nullptr;
    QWidget* focus = w ? w->focusWidget() : nullptr;
    afx::WindowState* state = focus ? afx::StateOf(afx::HandleOf(focus)) : nullptr;
    return (state && !state->topLevel) ? state->id : 0;
}

std::string SelectedText(CWnd& window, int id) {
    auto* edit = qobject_cast<QLineEdit*>(AfxWidgetOf(window.GetDlgItem(id)));
    return edit ? edit->selectedText().toUtf8().toStdString() : std::string();
}

std::string ToolTipOf(CWnd& window, int id) {
    QWidget* w = AfxWidgetOf(window.GetDlgItem(id));
    return w ? w->toolTip().toUtf8().toStdString() : std::string();
}

int CursorPositionOf(CWnd& window, int id) {
    auto* edit = qobject_cast<QLineEdit*>(AfxWidgetOf(window.GetDlgItem(id)));
    return edit ? edit->cursorPosition() : -1;
}

bool TextIsGrayed(CWnd& window, int id) {
    QWidget* w = AfxWidgetOf(window.GetDlgItem(id));
    if (!w)
        return false;
    const QPalette& palette = w->palette();
    return palette.color(QPalette::Active, QPalette::Text) ==
               palette.color(QPalette::Disabled, QPalette::Text) &&
           palette.color(QPalette::Active, QPalette::Text) !=
               QApplication::palette().color(QPalette::Active, QPalette::Text);
}

std::string InnermostCaption() {
    ModalRun* run = ScriptedUser::Impl::Innermost();
    QWidget* w = run ? run->window.data() : nullptr;
    return w ? w->windowTitle().toUtf8().toStdString() : std::string();
}

HWND InnermostTransientParent() {
    ModalRun* run = ScriptedUser::Impl::Innermost();
    QWidget* w = run ? run->window.data() : nullptr;
    QWindow* handle = w ? w->windowHandle() : nullptr;
    QWindow* parent = handle ? handle->transientParent() : nullptr;
    if (!parent)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == parent)
            return afx::HandleOf(top);
    return nullptr;
}

int InnermostWidth() {
    ModalRun* run = ScriptedUser::Impl::Innermost();
    QWidget* w = run ? run->window.data() : nullptr;
    return w ? w->width() : 0;
}

void AdvanceClock(UINT ms) {
    afx::AdvanceTestClock(ms);
}

} // namespace afxtest
