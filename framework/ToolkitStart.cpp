// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's start and what goes with it: the project's fontconfig file,
// fontconfig started early on a thread of its own, one clear line when there
// is no display, the toolkit's notices that are only noise filtered out, one
// style and the toolkit's own texts in Chinese.
#include "framework/WinApp.h"

#include "framework/Gdi.h"
#include "framework/Internal.h"
#include "framework/QtBridge.h"
#include "framework/Resources.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The project's fontconfig file, which ties "宋体" to AR PL UMing CN: next to
// the program (where the build puts a copy for every test program), or in its
// installed share folder.
std::string FindFontsConf() {
    const std::filesystem::path exe = afx::ExecutablePath();
    std::vector<std::filesystem::path> candidates;
    if (!exe.empty()) {
        candidates.push_back(exe.parent_path() / "ostrel-fonts.conf");
        candidates.emplace_back(static_cast<LPCSTR>(AfxGetInstalledDataPath("ostrel-fonts.conf")));
    }
    for (const auto& path : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error))
            return std::filesystem::weakly_canonical(path, error).string();
    }
    return {};
}

// The offscreen platform of the tests says for every fixed-size window that
// it cannot pass size hints on; that is expected there and only noise.
QtMessageHandler g_previousHandler = nullptr;

const char kNoDisplay[] =
    "no display to show windows on; start it in a graphical session (or under xvfb-run)";

std::string ProgramName() {
    const std::string exe = afx::ExecutablePath();
    return exe.empty() ? std::string("ostrel") : std::filesystem::path(exe).filename().string();
}

[[noreturn]] void NoDisplay() {
    const std::string line = ProgramName() + ": " + kNoDisplay + "\n";
    std::fputs(line.c_str(), stderr);
    std::_Exit(1);
}

// Without a display the toolkit would print several lines about platform
// plugins and abort; a person wants one line that says what is wrong.
void CheckForDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (set("QT_QPA_PLATFORM"))
        return; // a platform chosen on purpose (the tests' offscreen one)
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        NoDisplay();
}

void FilterPlatformNotices(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    // Only the session's runtime folder is missing (a root shell, say); Qt
    // falls back on its own and the user can do nothing about it.
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: ")))
        return;
    // A display that is named but cannot be reached: the toolkit warns twice,
    // then gives up; the person gets the same one line as without a display.
    if (type != QtFatalMsg &&
        (message.contains(QStringLiteral("could not connect to display")) ||
         message.contains(QStringLiteral("Could not load the Qt platform plugin"))))
        return;
    if (type == QtFatalMsg && (message.contains(QStringLiteral("could not connect to display")) ||
                               message.contains(QStringLiteral("no Qt platform plugin"))))
        NoDisplay();
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        std::fputs(qFormatLogMessage(type, context, message).toLocal8Bit().append('\n').constData(),
                   stderr);
    }
}

// fontconfig's start (parsing the system's whole configuration and mapping
// the font caches) is the longest step before the first window can be sized,
// and it needs nothing from the toolkit. So it runs on a thread of its own
// from the moment the application object is built (the splash picture is
// decoded meanwhile) until the toolkit has connected to the display, instead
// of after both, when the first dialog measures its font. fontconfig may be
// called from two threads at once: a caller that comes before the thread is
// done builds a configuration of its own and drops it. Only fontconfig's
// public start is called here; measuring is left to the toolkit.
std::jthread& FontconfigStart() {
    static std::jthread thread;
    return thread;
}

// The texts the toolkit draws itself (a field's context menu, the buttons of
// its standard boxes) in Chinese, like the rest of the program, whatever the
// user's locale: Qt's own translation, from where this Qt keeps its
// translations. Without it they stay in English.
void LoadToolkitTranslation() {
    static QTranslator* translator = nullptr; // lives as long as the toolkit
    if (translator)
        return;
    translator = new QTranslator();
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

} // namespace

std::string afx::ExecutablePath() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

CString AfxGetInstalledDataPath(LPCSTR name) {
    const std::filesystem::path exe = afx::ExecutablePath();
    if (exe.empty())
        return CString();
    return CString((exe.parent_path() / ".." / "share" / "ostrel" / name).string());
}

// Once per process, before the toolkit exists; a process whose toolkit some
// other code has started keeps that toolkit's fonts as they are.
void afx::StartFontconfig() {
    static bool done = false;
    if (done || QCoreApplication::instance())
        return;
    done = true;
    // fontconfig reads FONTCONFIG_FILE once, when it starts, so it is set
    // here, while no other thread can be reading the environment; nothing
    // changes the environment after this.
    const std::string conf = FindFontsConf();
    if (!conf.empty())
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    FontconfigStart() = std::jthread([] { FcInit(); });
}

void AfxEnsureToolkit() {
    static bool started = false;
    if (started)
        return;
    started = true;
    if (!QApplication::instance()) {
        afx::StartFontconfig();
        CheckForDisplay();
        g_previousHandler = qInstallMessageHandler(FilterPlatformNotices);
        static int argc = 1;
        static char name[] = "ostrel";
        static char* argv[] = {name, nullptr};
        // Never deleted: the process may end with exit() from inside a modal
        // run, with windows open, and static destruction must find the
        // toolkit still there.
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    // The thread ends here, before anything asks for a font (or at exit, in
    // a process that builds an application object and never starts the
    // toolkit).
    if (FontconfigStart().joinable())
        FontconfigStart().join();
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(FilterPlatformNotices);
    QApplication::setQuitOnLastWindowClosed(false);
    // One look on every machine, so the layout and screenshots match.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setFont(afx::DialogFont("宋体", 9));
    // The program's icon on every window and box that sets none of its own
    // (the taskbar shows it): its first icon resource, as a desktop shows an
    // executable's.
    if (const auto icons = AfxGetResourceTable().icons; !icons.empty())
        if (HICON icon = LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCE(icons.front().id)))
            QApplication::setWindowIcon(AfxIconOf(icon));
    LoadToolkitTranslation();
    afx::InstallDialogManager();
    afx::InstallAccessibility();
}

#ifdef OSTREL_HAVE_LSAN_SUPPRESSIONS
#include "framework/LsanSuppressions.h"
// Read by LeakSanitizer at start-up; lives here because every program that
// starts the toolkit links this file.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return kLsanSuppressions;
}
#endif
