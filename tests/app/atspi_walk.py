#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Ostrel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Walks the built program's windows through the AT-SPI tree, as a screen
reader sees them, on a real X server with its own session bus:

  1. the splash and the main window are dialogs, and the splash has a name;
  2. the About box (F10, its last entry) is a dialog whose texts are in it;
  3. an inconsistent Compute leaves "CR =" in the status field's description
     and in the tooltip its focus shows,
     and sends the status field's new text as a text-changed event, from the
     field that carries its label's name, also when a Compute leaves the text
     as it was;
     and announces the result (its text and the ratio) as a notification
     shown once the window is active again, which a screen reader speaks
     whatever has the focus;
  4. with consistent judgements, Next runs the measure pages and the result
     page: every page is a dialog, every text field has a name, the result
     page's score fields are labelled by their measures and say their range;
  5. every judgement's description says what its value means in words, for
     its own pair, also as real keys type a new value into the first cell;
  6. the system menu opened by F10 makes its first entry current (a focus
     event), and its entries are named without their keys, which are their
     key bindings;
  7. a file saved and opened again through the chooser by a typed name (with
     the name completion still open at Return) gives the window back: it is
     activated, its focus is announced, and a Tab moves it;
     The same with the GTK platform theme's chooser, where it is installed;
  8. the class window (ostrel --class with the examples): 评分 announces the
     count graded as a notification; its labels are read by the text they
     show; its charts are charts, the histogram described bar by bar; a
     table entered gets a current cell in row 1, Tab leaves it, and its own
     menu (Shift+F10) sorts it, the new order announced.

Buttons are pressed through AT-SPI's own action (the toolkit animates the
click, so the call returns before the handler runs), fields are typed into
through its editable-text interface, and the system menu is opened with real
keys (XTEST).

Usage: atspi_walk.py PROGRAM FOLDER EXAMPLES  (FOLDER holds st.jpg)
Exit status 0 pass, 1 fail, 77 when AT-SPI cannot be reached (skipped).
"""

import math
import os
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"SKIP: pyatspi is not installed ({error})")
    sys.exit(77)

program, folder, examples = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []
events = []


def fail(message):
    print(f"FAIL: {message}")
    failures.append(message)


def pump(seconds=0.0):
    """Lets the bus deliver events for `seconds`."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, find, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        try:
            found = find()
        except Exception:  # the tree changes under the walk
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail(f"timed out waiting for {what}")
    return None


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def role(node):
    return node.getRoleName()


def states(node):
    return node.getState().getStates()


def relations(node):
    return {r.getRelationType(): [r.getTarget(i) for i in range(r.getNTargets())]
            for r in node.getRelationSet()}


def texts(window):
    return [n for n in walk(window) if role(n) == "text"]


def the_app(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def window_named(app, prefix):
    for w in children(app):
        if w is not None and w.name.startswith(prefix) and \
                pyatspi.STATE_SHOWING in states(w):
            return w
    return None


def button(window, name):
    for n in walk(window):
        if role(n) == "push button" and n.name == name:
            return n
    return None


def press(window, name):
    b = button(window, name)
    if b is None:
        fail(f"no button {name} in '{window.name}'")
        return
    action = b.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def field(window, name):
    for n in texts(window):
        if n.name == name:
            return n
    return None


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def type_into(window, name, value):
    f = field(window, name)
    if f is None:
        fail(f"no field named {name} in '{window.name}'")
        return
    f.queryEditableText().setTextContents(value)


def answer_notice(app):
    # The notice: the toolkit's own box, read as an alert.
    box = wait_for("the notice box", lambda: next(
        (w for w in children(app) if w is not None and role(w) == "alert"
         and pyatspi.STATE_SHOWING in states(w)), None))
    if box:
        press(box, "确定")
        wait_for("the notice box to go",
                 lambda: pyatspi.STATE_SHOWING not in states(box) or None, 10)


def check_page(window, what):
    """A page: a dialog, and every text field with a name."""
    if role(window) != "dialog":
        fail(f"{what} is a '{role(window)}', not a dialog")
    fields = texts(window)
    if not fields:
        fail(f"{what} has no text fields")
    unnamed = [i for i, f in enumerate(fields) if not f.name.strip()]
    if unnamed:
        fail(f"{what}: text fields {unnamed} of {len(fields)} have no name")
    print(f"  {what}: dialog '{window.name}', {len(fields)} named text fields")
    return fields


def status_field(window):
    return field(window, "一致性检验结果")


def status_announced(what):
    announced = [e for e in events if e.type.startswith("object:text-changed")
                 and e.source is not None and e.source.name == "一致性检验结果"
                 and "不满足一致性" in str(e.any_data)]
    if not announced:
        fail(f"{what}: no text-changed event of the status field named 一致性检验结果 "
             f"({len(events)} events: {sorted({e.type for e in events})})")


def check_inconsistent_compute(app, window, what, notice, again=False):
    events.clear()
    press(window, "计算")
    if notice:
        answer_notice(app)
    status = status_field(window)
    if status is None:
        fail(f"{what}: no field named 一致性检验结果")
        return
    wait_for(f"{what}: the status text",
             lambda: text_of(status) == "不满足一致性。" or None, 10)
    wait_for(f"{what}: the consistency ratio in the status field's description",
             lambda: "CR =" in status.description or None, 10)
    print(f"  {what}: status '{text_of(status)}', description {status.description!r}")
    pump(0.5)
    status_announced(what)
    notified = wait_for(f"{what}: the result shown as a notification",
                        lambda: notification("不满足一致性"), 16)
    if notified:
        if "CR =" not in notified.name:
            fail(f"{what}: the notification has no ratio: {notified.name!r}")
        print(f"  {what}: notification {notified.name.splitlines()[0]!r}")
    # The keyboard's way to the tooltip: Tab from the field before it brings
    # the focus to the status field, which shows it as a resting pointer does.
    fields = texts(window)
    before = fields[[f.name for f in fields].index("一致性检验结果") - 1]
    before.queryComponent().grabFocus()
    wait_for(f"{what}: the focus on '{before.name}'",
             lambda: pyatspi.STATE_FOCUSED in states(before) or None, 10)
    pump(0.5)
    subprocess.run(["xdotool", "key", "Tab"], check=False)
    tip = wait_for(f"{what}: the status field's tooltip on focus", lambda: next(
        (w for w in children(app) if w is not None and role(w) == "tool tip"
         and "CR =" in w.name and pyatspi.STATE_SHOWING in states(w)), None), 10)
    if tip is not None and tip.name != status.description:
        fail(f"{what}: the tooltip shown reads {tip.name!r}, the description "
             f"{status.description!r}")
    if again:
        # The same result again: the text stays, and is told all the same
        # (the toolkit sends every text the field is given).
        events.clear()
        press(window, "计算")
        pump(1.5)
        status_announced(f"{what}, a second Compute")
    labels = relations(status).get(pyatspi.RELATION_LABELLED_BY, [])
    if not any(l.name == "一致性检验结果" for l in labels):
        fail(f"{what}: the status field is not labelled by 一致性检验结果")


def check_system_menu(app):
    item = wait_for("the system menu's first entry current", lambda: next(
        (e.source for e in events if e.type.startswith("object:state-changed:focused")
         and e.detail1 == 1 and e.source is not None and role(e.source) == "menu item"),
        None), 10)
    if item is None:
        return
    menu = item.parent
    entries = [n for n in children(menu) if n is not None and role(n) == "menu item"]
    names = [n.name for n in entries]
    print(f"  system menu: first current '{item.name}', entries {names}")
    if any("\t" in n for n in names):
        fail(f"system menu entries name their keys: {names}")
    keys = {}
    for n in entries:
        try:
            action = n.queryAction()
            keys[n.name] = action.getKeyBinding(0) if action.nActions else ""
        except NotImplementedError:
            keys[n.name] = ""
    opening = next((k for name, k in keys.items() if name.startswith("打开判断文件")), None)
    if opening is None or "O" not in opening.upper():
        fail(f"打开判断文件… has no key binding with O: {keys}")


def key_focus_moves(app, main_window, what):
    """A Tab in the window moves the focus (a focus event follows)."""
    events.clear()
    subprocess.run(["xdotool", "key", "Tab"], check=False)
    moved = wait_for(f"{what}: a focus event after Tab", lambda: next(
        (e for e in events if e.type.startswith("object:state-changed:focused")
         and e.detail1 == 1), None), 10)
    if moved:
        print(f"  {what}: Tab moved the focus to '{moved.source.name}'")


def chooser_round(app, main_window, keys, caption, path, completion):
    """The chooser by its key, a typed name, Return: the window comes back."""
    events.clear()
    subprocess.run(["xdotool", "key", keys], check=False)
    chooser = wait_for(f"the chooser {caption}", lambda: window_named(app, caption), 15)
    if chooser is None:
        return
    pump(0.5)
    subprocess.run(["xdotool", "type", "--delay", "20", path], check=False)
    pump(0.8)
    if completion:
        popup = [w for w in children(app) if w is not None and pyatspi.STATE_SHOWING in states(w)
                 and role(w) in ("window", "list", "tree table", "table", "popup menu")
                 and w.name != main_window.name]
        print(f"  {caption}: {len(popup)} popup windows shown at Return")
    events.clear()
    subprocess.run(["xdotool", "key", "Return"], check=False)
    wait_for(f"{caption}: the window activated again", lambda: next(
        (e for e in events if e.type.startswith("window:activate")
         and e.source is not None and e.source.name == main_window.name), None), 10)
    wait_for(f"{caption}: a focus announced in the window", lambda: next(
        (e for e in events if e.type.startswith("object:state-changed:focused")
         and e.detail1 == 1), None), 10)
    key_focus_moves(app, main_window, caption)


def alive(pred):
    """pred(node), false for a node that has gone (a notification does)."""
    def check(node):
        try:
            return node is not None and pred(node)
        except Exception:
            return False
    return check


def notification(containing):
    shown = alive(lambda n: role(n) == "notification" and containing in n.name)
    return next((e.source for e in events if e.type.startswith("object:state-changed:showing")
                 and e.detail1 == 1 and shown(e.source)), None)


def focused_event(pred):
    return next((e.source for e in events if e.type.startswith("object:state-changed:focused")
                 and e.detail1 == 1 and alive(pred)(e.source)), None)


def gtk_chooser_walk(env, path):
    """The GTK platform theme's chooser: a typed name, Return, and the window
    is back (activated, a focus, a Tab that moves it)."""
    if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"):
        print("  (no GTK platform theme here: its chooser is not walked)")
        return
    proc = subprocess.Popen([program], cwd=folder, env=dict(env, QT_QPA_PLATFORMTHEME="gtk3"))
    try:
        # (GTK puts the process on the bus a second time, as an application
        # of its own: the toolkit's is the one with the window.)
        def qt_window():
            for a in children(pyatspi.Registry.getDesktop(0)):
                try:
                    if a is not None and a.get_process_id() == proc.pid:
                        w = window_named(a, "Kestrova")
                        if w is not None:
                            return a, w
                except Exception:
                    continue
            return None
        found = wait_for("the main window with the GTK theme", qt_window, 30)
        if not found:
            return
        app, main_window = found
        xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid),
                              "--name", "^Kestrova"], capture_output=True, text=True).stdout.split()
        if xid:
            subprocess.run(["xdotool", "windowfocus", "--sync", xid[0]], check=False)
        pump(0.5)
        subprocess.run(["xdotool", "key", "ctrl+o"], check=False)
        shown = lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid), "--name",
             "打开判断文件"], capture_output=True, text=True).stdout.split() or None
        if not wait_for("the GTK chooser", shown, 15):
            return
        pump(1.0)
        subprocess.run(["xdotool", "type", "--delay", "20", path], check=False)
        pump(0.8)
        events.clear()
        subprocess.run(["xdotool", "key", "Return"], check=False)
        wait_for("GTK chooser: the window activated again", lambda: next(
            (e for e in events if e.type.startswith("window:activate")
             and alive(lambda n: n.name == main_window.name)(e.source)), None), 10)
        wait_for("GTK chooser: a focus announced in the window",
                 lambda: focused_event(lambda n: True), 10)
        key_focus_moves(app, main_window, "the GTK chooser")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def class_window_walk(env):
    proc = subprocess.Popen([program, "--class", "--judgements",
                             os.path.join(examples, "judgements.json"),
                             os.path.join(examples, "class.csv")], cwd=folder, env=env)
    try:
        app = wait_for("the class program on the bus", lambda: the_app(proc.pid), 30)
        window = app and wait_for("the class window", lambda: window_named(app, "班级评分"), 30)
        if not window:
            return
        events.clear()
        press(window, "评分")
        said = wait_for("评分 announced", lambda: notification("已评分"), 30)
        if said:
            print(f"  class window: notification {said.name!r}")
        nodes = list(walk(window))
        figures = next((n for n in nodes if n.description == "统计"), None)
        if figures is None or "平均分" not in figures.name:
            fail(f"the figures label is not read by its text: "
                 f"{figures.name if figures else None!r}")
        elif "平均分" not in text_of(figures):
            fail(f"the figures label's text interface reads {text_of(figures)!r}")
        for name in ("各等级人数", "总分分布", "余量分布"):
            chart = next((n for n in nodes if n.name == name), None)
            if chart is None or role(chart) != "chart":
                fail(f"the chart {name} is a '{role(chart) if chart else None}', not a chart")
            elif name == "总分分布" and not ("总分 " in chart.description and
                                            "人；" in chart.description):
                fail(f"the histogram's description lists no bars: {chart.description!r}")
            elif name == "余量分布" and "人；" not in chart.description:
                fail(f"the margins' chart lists no bins: {chart.description!r}")
        table = next((n for n in nodes if role(n) == "table" and n.name == "学生"), None)
        if table is None:
            fail("no table 学生 in the class window")
            return
        xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid),
                              "--name", "."], capture_output=True, text=True).stdout.split()
        for x in xid:
            subprocess.run(["xdotool", "windowfocus", "--sync", x], check=False)
        pump(0.5)
        # Into the table with Tab, from 评分.
        button(window, "评分").queryComponent().grabFocus()
        pump(0.5)
        cell = None
        for _ in range(12):
            events.clear()
            subprocess.run(["xdotool", "key", "Tab"], check=False)
            pump(0.4)
            cell = focused_event(lambda n: role(n) == "table cell")
            if cell is not None:
                break
        if cell is None:
            fail("Tab from 评分 never entered the table 学生")
        if cell is not None:
            print(f"  the table 学生 entered: cell {cell.name!r}")
            if cell.name != "20260001":
                fail(f"the cell current on entry is {cell.name!r}, not row 1's 20260001")
        events.clear()
        subprocess.run(["xdotool", "key", "shift+F10"], check=False)
        entry = wait_for("the table's sort menu", lambda: focused_event(
            lambda n: role(n) == "menu item"), 10)
        if entry is None:
            # The toolkit's menu makes no entry current by itself.
            pump(0.5)
            subprocess.run(["xdotool", "key", "Down"], check=False)
            entry = wait_for("the table's sort menu entry", lambda: focused_event(
                lambda n: role(n) == "menu item"), 10)
        if entry is not None:
            print(f"  sort menu: {entry.name!r}")
            subprocess.run(["xdotool", "key", "Return"], check=False)
            said = wait_for("the new order announced", lambda: notification("排序"), 10)
            if said:
                print(f"  sorted: notification {said.name!r}")
        pump(0.5)
        events.clear()
        subprocess.run(["xdotool", "key", "Tab"], check=False)
        left = wait_for("Tab out of the table", lambda: focused_event(lambda n: True), 10)
        if left is not None and role(left) == "table cell":
            fail(f"Tab stayed in the table: {left.name!r}")
        elif left is not None:
            print(f"  Tab left the table for {role(left)} '{left.name}'")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


# The scale's words, written out here so that the walk checks the program's
# table rather than reading it back.
WORDS = ["", "同等重要", "介于 同等重要 与 稍微重要 之间", "稍微重要",
         "介于 稍微重要 与 明显重要 之间", "明显重要", "介于 明显重要 与 强烈重要 之间",
         "强烈重要", "介于 强烈重要 与 极端重要 之间", "极端重要"]
HINT = "标度 1/9–9，可输入分数，如 1/3"


def expected_words(name, text):
    """What the cell named "A 对 B" holding `text` should say."""
    row, column = name.split(" 对 ")
    try:
        top, _, bottom = text.partition("/")
        value = float(top) / float(bottom) if bottom else float(top)
    except (ValueError, ZeroDivisionError):
        return HINT
    if not 0.001 <= value <= 1000:
        return HINT
    steps = [(k, float(k)) for k in range(1, 10)] + [(-k, 1.0 / k) for k in range(2, 10)]
    exact = [k for k, v in steps if v == value]

    step = exact[0] if exact else min(steps, key=lambda s: abs(math.log(value) - math.log(s[1])))[0]
    k = abs(step)
    words = f"两者{WORDS[1]}" if k == 1 else (
        f"{row} 比 {column} {WORDS[k]}" if step > 0 else f"{column} 比 {row} {WORDS[k]}")
    said = f"{words}（{k}）。"
    return (said if exact else f"不在 1–9 标度上，最接近 {said}") + HINT


def check_words(window, what):
    """Every judgement's description: its value in words, for its pair."""
    # The judgements are the cells above the diagonal: their row comes
    # before their column in the grid's order (the read-only cells are
    # editable text to AT-SPI too).
    grid = [f for f in texts(window) if " 对 " in f.name]
    order = []
    for f in grid:
        row = f.name.split(" 对 ")[0]
        if row not in order:
            order.append(row)
    cells = [f for f in grid
             if order.index(f.name.split(" 对 ")[0]) < order.index(f.name.split(" 对 ")[1])]
    if not cells:
        fail(f"{what}: no judgement cells")
    for f in cells:
        expected = expected_words(f.name, text_of(f))
        if f.description != expected:
            fail(f"{what}: cell '{f.name}' holding '{text_of(f)}' is described as "
                 f"{f.description!r}, not {expected!r}")
    print(f"  {what}: {len(cells)} judgements described in words")


def make_consistent(window, what):
    """Every judgement 1, then Compute: 验证成功。 and Next enabled."""
    for f in texts(window):
        if " 对 " in f.name and pyatspi.STATE_EDITABLE in states(f):
            type_into(window, f.name, "1")
    press(window, "计算")


def main():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print(f"SKIP: the accessibility bus cannot be reached ({error})")
        return 77

    pyatspi.Registry.registerEventListener(
        lambda e: events.append(e), "object:text-changed",
        "object:property-change:accessible-description", "object:state-changed:showing",
        "object:state-changed:focused", "window:activate")

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    proc = subprocess.Popen([program], cwd=folder, env=env)
    try:
        app = wait_for("the program on the accessibility bus", lambda: the_app(proc.pid), 30)
        if not app:
            return 1

        # 1. The splash (if the walk is in time for it) and the main window.
        splash = window_named(app, "Ostrel")
        if splash is not None:
            if role(splash) != "dialog":
                fail(f"the splash is a '{role(splash)}', not a dialog")
            print(f"  splash: {role(splash)} '{splash.name}'")
        else:
            print("  (the splash was gone before the walk reached it)")
        main_window = wait_for("the main window", lambda: window_named(app, "Kestrova"), 30)
        if not main_window:
            return 1
        check_page(main_window, "the main window")
        check_words(main_window, "the main window")

        # 2. The About box, from the system menu with real keys.
        xid = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(proc.pid),
                              "--name", "^Kestrova"], capture_output=True, text=True
                             ).stdout.split()
        if xid:
            subprocess.run(["xdotool", "windowfocus", "--sync", xid[0]], check=False)
            pump(0.5)
            events.clear()
            subprocess.run(["xdotool", "key", "F10"], check=False)
            check_system_menu(app)
            subprocess.run(["xdotool", "key", "Up", "Return"], check=False)
        else:
            fail("xdotool finds no main window")
        about = wait_for("the About box", lambda: window_named(app, "关于"), 15)
        if about:
            if role(about) != "dialog":
                fail(f"the About box is a '{role(about)}', not a dialog")
            shown = [n.name for n in walk(about) if role(n) == "label"]
            print(f"  About box: {role(about)} '{about.name}', texts {shown}")
            for expected in ("Ostrel 1.0 版", "版权所有"):
                if not any(expected in s for s in shown):
                    fail(f"the About box's text '{expected}' is not in its tree")
            press(about, "确定")
            wait_for("the About box to go", lambda: window_named(app, "关于") is None or None, 10)

        # 5. Real keys into the first cell, which has the focus: the words
        #    follow the typing; then the default is typed back.
        first = next((f for f in texts(main_window) if f.name == "教育学习 对 实践经历"), None)
        if first is None:
            fail("no cell named 教育学习 对 实践经历")
        elif xid:
            subprocess.run(["xdotool", "windowfocus", "--sync", xid[0]], check=False)
            pump(0.5)
            first.queryComponent().grabFocus()
            pump(0.3)
            subprocess.run(["xdotool", "key", "ctrl+a"], check=False)
            subprocess.run(["xdotool", "type", "--delay", "30", "1/3"], check=False)
            wanted = "实践经历 比 教育学习 稍微重要（3）。" + HINT
            wait_for("the first cell's words for 1/3",
                     lambda: first.description == wanted or None, 10)
            if first.description != wanted:
                fail(f"after typing 1/3 the first cell says {first.description!r}")
            else:
                print(f"  typed 1/3: {first.description!r}")
            subprocess.run(["xdotool", "key", "ctrl+a"], check=False)
            subprocess.run(["xdotool", "type", "--delay", "30", "2"], check=False)
            wait_for("the first cell's words for 2",
                     lambda: first.description == expected_words(first.name, "2") or None, 10)

        # 7. The default judgements saved and opened again, typed into the
        # chooser (the name completion is open at Return when opening).
        saved = os.path.join(folder, "defaults.json")
        chooser_round(app, main_window, "ctrl+s", "保存判断文件", saved, False)
        if wait_for("the judgements file saved", lambda: os.path.exists(saved) or None, 10):
            chooser_round(app, main_window, "ctrl+o", "打开判断文件", saved, True)

        # 3. The default judgements fail the test.
        check_inconsistent_compute(app, main_window, "the main window", notice=True)

        # 4. The pages after it.
        make_consistent(main_window, "the main window")
        answer_notice(app)
        next_button = button(main_window, "下一步")
        wait_for("Next to become sensitive",
                 lambda: pyatspi.STATE_SENSITIVE in states(next_button) or None, 10)
        press(main_window, "下一步")
        answer_notice(app)
        for caption in ("教育学习", "实践经历", "获得评价"):
            page = wait_for(f"the page {caption}", lambda: window_named(app, caption), 15)
            if not page:
                return 1
            check_page(page, f"the page {caption}")
            check_words(page, f"the page {caption}")
            if caption == "教育学习":
                check_inconsistent_compute(app, page, f"the page {caption}", notice=False,
                                           again=True)
            make_consistent(page, caption)
            wait_for(f"{caption}: 验证成功。",
                     lambda: text_of(status_field(page)) == "验证成功。" or None, 10)
            press(page, "下一步")
            answer_notice(app)

        result = wait_for("the result page", lambda: window_named(app, "结果"), 15)
        if not result:
            return 1
        fields = check_page(result, "the result page")
        if len(fields) != 13:
            fail(f"the result page has {len(fields)} text fields, not 13")
        for f in fields:
            if f.name != "结果" and "0–1000" not in f.description:
                fail(f"result page field '{f.name}' does not say its range: {f.description!r}")
            labels = relations(f).get(pyatspi.RELATION_LABELLED_BY, [])
            if [l.name for l in labels] != [f.name]:
                fail(f"result page field '{f.name}' is labelled by "
                     f"{[l.name for l in labels]}, not by its own label")
        press(result, "结束")
        gtk_chooser_walk(env, os.path.join(folder, "defaults.json"))
        class_window_walk(env)
        try:
            status = proc.wait(15)
            if status != 0:
                fail(f"the program ended with status {status}")
        except subprocess.TimeoutExpired:
            fail("the program did not end after 结束")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    code = main()
    print("PASS" if code == 0 else ("SKIP" if code == 77 else f"{len(failures)} failure(s)"))
    sys.exit(code)
