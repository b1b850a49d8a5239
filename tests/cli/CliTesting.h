// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Running the real ostrel-cli from a test: exit status and the two streams
// as a shell sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace clitest {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

struct ProgramOptions {
    std::string stdinPath = "/dev/null";
    // Where standard output goes; empty: a file the run's `out` is read from.
    std::string stdoutPath;
    bool closeStdout = false;
    // Run as the user nobody, real and effective: root writes into a
    // read-only folder all the same, and a sanitizer build cannot check for
    // leaks in a process whose effective user is not its real one.
    bool asNobody = false;
};

inline ProgramOptions StdinFrom(const std::string& path) {
    ProgramOptions options;
    options.stdinPath = path;
    return options;
}
inline ProgramOptions StdoutTo(const std::string& path) {
    ProgramOptions options;
    options.stdoutPath = path;
    return options;
}
inline ProgramOptions StdoutClosed() {
    ProgramOptions options;
    options.closeStdout = true;
    return options;
}

inline ProgramOptions AsNobody() {
    ProgramOptions options;
    options.asNobody = true;
    return options;
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own for the test, removed with everything in it.
class CTempDir {
public:
    CTempDir() {
        char dir[] = "/tmp/ostrel-cli-test-XXXXXX";
        if (mkdtemp(dir) == nullptr)
            ADD_FAILURE() << "mkdtemp failed";
        m_path = dir;
    }
    ~CTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline ProgramRun RunProgram(const std::vector<std::string>& args,
                             const ProgramOptions& options = {}) {
    CTempDir dir;
    const std::string outPath = options.stdoutPath.empty() ? dir / "out" : options.stdoutPath;
    const std::string errPath = dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, options.stdinPath.c_str(), O_RDONLY, 0);
    if (options.closeStdout)
        posix_spawn_file_actions_addclose(&actions, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<std::string> argvStore = {OSTREL_CLI_PATH};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ProgramRun run;
    // nobody may not enter the checkout (a clone in a private folder): it
    // runs a copy of the program in a folder of its own that it can reach.
    std::string program = OSTREL_CLI_PATH;
    if (options.asNobody) {
        program = dir / "ostrel-cli";
        std::filesystem::copy_file(OSTREL_CLI_PATH, program);
        chmod(dir.Path().c_str(), 0755);
        chmod(program.c_str(), 0755);
        argvStore[0] = program;
        argv[0] = argvStore[0].data();
    }
    if (options.asNobody) {
        // Files opened as root first, then every user and group id dropped.
        const int in = open(options.stdinPath.c_str(), O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT, 0600);
        pid = fork();
        if (pid == 0) {
            constexpr uid_t kNobody = 65534;
            constexpr gid_t kNogroup = 65534;
            if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
                _exit(127);
            // Not root: the folder's mode keeps this user out already.
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setresgid(kNogroup, kNogroup, kNogroup) != 0 ||
                 setresuid(kNobody, kNobody, kNobody) != 0))
                _exit(127);
            execve(program.c_str(), argv.data(), environ);
            _exit(127);
        }
        close(in);
        close(out);
        close(err);
    }
    if (options.asNobody
            ? pid > 0
            : posix_spawn(&pid, OSTREL_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (options.stdoutPath.empty() && !options.closeStdout)
        run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

} // namespace clitest
