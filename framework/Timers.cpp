// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Timers: on the real clock each is a toolkit timer; on the test clock time
// moves only when a test advances it.
#include "framework/Internal.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace afx {

namespace {

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT period;
    std::int64_t due; // test clock
    QTimer* qtimer;   // real clock
};

struct Clock {
    bool test = false;
    std::int64_t now = 0;
    std::vector<Timer> timers;
};

Clock& TheClock() {
    static auto* clock = new Clock();
    return *clock;
}

void Deliver(HWND window, UINT_PTR id) {
    if (WindowState* state = StateOf(window); state && state->wnd)
        WindowState::Send(state->wnd, WM_TIMER, id, 0);
}

void Remove(std::vector<Timer>::iterator it) {
    if (it->qtimer) {
        it->qtimer->stop();
        it->qtimer->deleteLater(); // it may be the timer whose timeout is running
    }
    TheClock().timers.erase(it);
}

std::vector<Timer>::iterator Find(HWND window, UINT_PTR id) {
    auto& timers = TheClock().timers;
    return std::find_if(timers.begin(), timers.end(),
                        [&](const Timer& t) { return t.window == window && t.id == id; });
}

} // namespace

void UseTestClock(bool test) {
    Clock& clock = TheClock();
    while (!clock.timers.empty())
        Remove(clock.timers.begin());
    clock.test = test;
    clock.now = 0;
}

void AdvanceTestClock(UINT ms) {
    Clock& clock = TheClock();
    const std::int64_t target = clock.now + ms;
    for (;;) {
        // The earliest timer that comes due by the target; a handler may add
        // or kill timers, so look again after each one.
        auto next = std::min_element(clock.timers.begin(), clock.timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == clock.timers.end() || next->due > target)
            break;
        clock.now = next->due;
        next->due += next->period;
        Deliver(next->window, next->id);
    }
    clock.now = target;
}

void KillWindowTimers(HWND hWnd) {
    auto& timers = TheClock().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->window == hWnd) {
            Remove(it);
            it = timers.begin();
        } else {
            ++it;
        }
    }
}

} // namespace afx

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*callback)(HWND, UINT, UINT_PTR, DWORD)) {
    afx::WindowState* state = afx::StateOf(this);
    if (!state || id == 0 || callback)
        return 0;
    // As with the classic timer, very short periods are raised to 10 ms.
    const UINT period = std::max<UINT>(elapse, 10);
    afx::Clock& clock = afx::TheClock();
    if (auto it = afx::Find(m_hWnd, id); it != clock.timers.end())
        afx::Remove(it);
    afx::Timer timer{m_hWnd, id, period, clock.now + period, nullptr};
    if (!clock.test) {
        timer.qtimer = new QTimer(state->widget);
        const HWND window = m_hWnd;
        QObject::connect(timer.qtimer, &QTimer::timeout, timer.qtimer,
                         [window, id] { afx::Deliver(window, id); });
        // A coarse timer may fire up to 5% early; the splash promises 3000 ms.
        timer.qtimer->setTimerType(Qt::PreciseTimer);
        timer.qtimer->start(static_cast<int>(period));
    }
    clock.timers.push_back(timer);
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    auto it = afx::Find(m_hWnd, id);
    if (!m_hWnd || it == afx::TheClock().timers.end())
        return FALSE;
    afx::Remove(it);
    return TRUE;
}
