// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCore.h"
#include "cli/RunCli.h"
#include "grading/Output.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A standard stream the caller closed would otherwise be the number the next
// opened file gets, and output meant for the terminal would land in it.
// /dev/null opened the other way round keeps the number taken and makes
// every read or write on it fail, which is then reported.
void HoldClosedStandardStreams() {
    for (const int fd : {0, 1, 2}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

extern "C" void RemoveOutputsAndDie(int signal) {
    RemovePendingOutputs();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

// Every signal whose default action ends the process, and that a handler
// can catch: a closed pipe on the error stream (SIGPIPE), a file-size limit
// (SIGXFSZ), timers, the user signals, abort() and the faults among them.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};

// The handler runs on a stack of its own, so that a fault from a stack
// overflow still removes the file.
alignas(16) char g_signalStack[64 * 1024];

// An interrupted run leaves no temporary file behind: the output it was
// writing is abandoned, and the signal then ends the process as it would
// have. SIGKILL cannot be caught; its file is found by its process id (see
// COutputFile).
void RemoveOutputsOnSignals() {
    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    sigaltstack(&stack, nullptr);
    const auto install = [](int signal) {
        // A signal the caller chose to ignore stays ignored, and a handler
        // already installed (a sanitizer's) is kept.
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            return;
        struct sigaction action {};
        action.sa_handler = RemoveOutputsAndDie;
        action.sa_flags = SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    };
    for (const int signal : kEndingSignals)
        install(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        install(signal);
}

} // namespace

int main(int argc, char** argv) {
    HoldClosedStandardStreams();
    RemoveOutputsOnSignals();
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::string out;
    std::string err;
    CliIo io{out, err, 0, 1, 2};
    int status = RunCli(args, io);
    if (const int error = WriteAll(1, out); error != 0) {
        err =
            std::string(kProgram) + ": cannot write to standard output: " + ErrorText(error) + "\n";
        status = kCliUsageError;
    }
    WriteAll(2, err);
    return status;
}
