// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on an X display and reports, with times from its start,
// each top-level window it maps, the first time anything is drawn into that
// window with the program's peak memory at that moment, each window it takes
// down, and how it ends. It can close a window as a window manager's close
// button does, and end the program at the first paint of a window: enough to
// drive the program end to end and to time its start and measure its memory
// without any help from the program itself.
//
//   ostrel-xwatch [--close N]... [--stop-at-paint N] [--timeout S] -- PROGRAM ARGS...
//
// Windows count from 1 in the order they are first mapped. --close N sends
// WM_DELETE_WINDOW to window N a moment after its first paint;
// --stop-at-paint N kills the program at the first paint of window N.
// Output, one event a line, times in milliseconds:
//   map T N WIDTHxHEIGHT NAME     paint T N     peak-kib K N (after each paint)
//   unmap T N                     exit CODE     signal NUMBER     timeout
#include "engine/NumberText.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point g_start;

long long Ms() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_start).count() /
           1000;
}

std::string Num(double value) {
    return FormatNumber(value);
}

// Milliseconds since the start, to a tenth, for the start-up figures.
std::string Stamp() {
    const long long us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_start).count();
    return Num(static_cast<double>(us / 100) / 10);
}

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
}

// A whole non-negative number given on the command line; -1 otherwise.
int Count(const char* text) {
    const std::optional<double> value = ParseNumber(text);
    if (!value || *value < 0 || *value > 1e6 || *value != static_cast<int>(*value))
        return -1;
    return static_cast<int>(*value);
}

std::string NameOf(Display* display, Window window) {
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain) {
            name = plain;
            XFree(plain);
        }
    }
    return name.empty() ? "-" : name;
}

// The peak resident size so far, "VmHWM:   12345 kB" in the process's status.
std::string PeakKib(pid_t pid) {
    std::ifstream status("/proc/" + Num(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) != 0)
            continue;
        std::string field = line.substr(6);
        if (const auto unit = field.find("kB"); unit != std::string::npos)
            field.erase(unit);
        if (const std::optional<double> kib = ParseNumber(field))
            return Num(*kib);
    }
    return "-1";
}

void SendClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The watched program's windows come and go on their own, so a request about
// one may find it (and the damage object on it) already gone: not an error
// of the watch.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

int Usage() {
    std::fputs("usage: ostrel-xwatch [--close N]... [--stop-at-paint N] [--timeout S] -- PROGRAM "
               "ARGS...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::set<int> toClose;
    int stopAtPaint = 0; // the window whose first paint ends the program; 0: none
    int timeoutS = 60;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        } else if (arg == "--close" && i + 1 < argc) {
            toClose.insert(Count(argv[++i]));
        } else if (arg == "--stop-at-paint" && i + 1 < argc) {
            stopAtPaint = Count(argv[++i]);
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeoutS = Count(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (i >= argc)
        return Usage();

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("ostrel-xwatch: cannot open the display\n", stderr);
        return 2;
    }
    XSetErrorHandler(IgnoreXError);
    int damageEvent = 0, damageError = 0;
    const bool haveDamage = XDamageQueryExtension(display, &damageEvent, &damageError);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (timeoutS <= 0 || toClose.count(-1) || stopAtPaint < 0)
        return Usage();
    g_start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[i], argv + i);
        std::perror("ostrel-xwatch: exec");
        _exit(127);
    }

    std::map<Window, int> numbers; // window -> its number, from its first map
    std::map<Window, bool> painted;
    std::vector<std::pair<long long, Window>> closeAt;
    const int fd = ConnectionNumber(display);
    // The first paint of window `w`: the time, the peak memory so far, and
    // what was asked for at that moment.
    const auto firstPaint = [&](Window w) {
        painted[w] = true;
        const int n = numbers[w];
        Say("paint " + Stamp() + " " + Num(n));
        Say("peak-kib " + PeakKib(child) + " " + Num(n));
        if (n == stopAtPaint)
            kill(child, SIGKILL);
        if (toClose.count(n))
            closeAt.emplace_back(Ms() + 300, w);
    };
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            if (WIFEXITED(status))
                Say("exit " + Num(WEXITSTATUS(status)));
            else
                Say("signal " + Num(WTERMSIG(status)));
            break;
        }
        if (Ms() > timeoutS * 1000LL) {
            Say("timeout");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        for (auto it = closeAt.begin(); it != closeAt.end();) {
            if (Ms() >= it->first) {
                SendClose(display, it->second);
                it = closeAt.erase(it);
            } else {
                ++it;
            }
        }
        if (!XPending(display)) {
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            timeval wait{0, 5000};
            select(fd + 1, &fds, nullptr, nullptr, &wait);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            // Watched from its creation: a damage object made on a window
            // that is already visible reports the whole window at once, which
            // would pass for a paint.
            if (haveDamage)
                XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && event.xmap.event == root) {
            const Window w = event.xmap.window;
            if (!numbers.count(w)) {
                const int n = static_cast<int>(numbers.size()) + 1;
                numbers[w] = n;
                XWindowAttributes attributes{};
                XGetWindowAttributes(display, w, &attributes);
                Say("map " + Stamp() + " " + Num(n) + " " + Num(attributes.width) + "x" +
                    Num(attributes.height) + " " + NameOf(display, w));
            }
            if (!haveDamage && !painted[w])
                firstPaint(w);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            if (numbers.count(event.xunmap.window))
                Say("unmap " + Stamp() + " " + Num(numbers[event.xunmap.window]));
        } else if (haveDamage && event.type == damageEvent + XDamageNotify) {
            const auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&event);
            XDamageSubtract(display, damage->damage, None, None);
            const Window w = damage->drawable;
            if (numbers.count(w) && !painted[w])
                firstPaint(w);
        }
    }
    XCloseDisplay(display);
    return 0;
}
