// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassFile.h"

#include <sys/wait.h>

#include <spawn.h>

#include <fcntl.h>

#include "engine/Hierarchy.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

bool WriteClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // std::mt19937_64's sequence is fixed by the standard; the distributions'
    // are not, so the numbers are cut from the raw output here.
    std::mt19937_64 random(seed);
    static constexpr const char* kFamily[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄"};
    static constexpr const char* kGiven[] = {"芳", "伟", "静", "洋", "杰", "敏", "磊", "丽"};
    std::string line = "学号,姓名";
    for (const char* label : kMeasureLabels)
        line += std::string(",") + label;
    line += '\n';
    bool ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    for (std::uint64_t r = 0; r < rows && ok; ++r) {
        const std::uint64_t draw = random();
        line = std::to_string(20260000000 + r) + ',' + kFamily[draw & 7] + kGiven[(draw >> 3) & 7];
        for (int m = 0; m < kMeasureCount; ++m) {
            // Scores 0 to 10: whole numbers or one decimal, as teachers give them.
            const std::uint64_t v = random() % 101;
            line += ',' + std::to_string(v / 10);
            if (v % 10 != 0 && (v & 1) != 0)
                line += '.' + std::to_string(v % 10);
        }
        line += '\n';
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    return std::fclose(file) == 0 && ok;
}

bool WriteAndDescribeClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed) {
    if (!WriteClassFile(path, rows, seed)) {
        std::perror(path.c_str());
        return false;
    }
    struct stat st {};
    ::stat(path.c_str(), &st);
    std::printf("class file: %llu rows, %lld bytes, seed %llu\n",
                static_cast<unsigned long long>(rows), static_cast<long long>(st.st_size),
                static_cast<unsigned long long>(seed));
    return true;
}

std::string BenchTempName(const std::string& program, const std::string& what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + program + "-" +
           std::to_string(::getpid()) + "-" + what;
}

extern char** environ;

bool RunProgramTo(const std::string& program, std::vector<std::string> args,
                  const std::string& outFile, std::string& failure) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        failure = program + " could not be started";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure = program + " " + args[1] + " failed";
        return false;
    }
    return true;
}
