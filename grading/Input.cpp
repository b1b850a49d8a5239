// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Input.h"

#include "grading/Echo.h"
#include "grading/InputError.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string InputName(const std::string& path) {
    return path == "-" ? "standard input" : PathText(path);
}

std::string ErrorText(int code) {
    // strerror follows LC_MESSAGES, which the program never sets: the C
    // locale's English texts.
    return std::strerror(code);
}

CInputError CannotOpen(const std::string& name, int code) {
    return CInputError(name + ": cannot open: " + ErrorText(code), InputErrorKind::CannotOpen,
                       {.file = name, .systemError = code});
}

CInputError CannotRead(const std::string& name, int code) {
    return CInputError(name + ": cannot read: " + ErrorText(code), InputErrorKind::CannotRead,
                       {.file = name, .systemError = code});
}

namespace {

std::atomic<bool> g_regularFilesOnly{false};

// `path` opened for reading; with RegularFilesOnly, without blocking (a
// FIFO with no writer would block in open) and refused unless a regular
// file. -1 with errno on a failed open.
int OpenInput(const std::string& path, const std::string& name) {
    if (!RegularFilesOnly())
        return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw CInputError(name + ": not a regular file (a FIFO, a device or a folder)",
                          InputErrorKind::NotRegularFile, {.file = name});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

void SetRegularFilesOnly(bool on) {
    g_regularFilesOnly.store(on, std::memory_order_relaxed);
}

bool RegularFilesOnly() {
    return g_regularFilesOnly.load(std::memory_order_relaxed);
}

CInputFd::CInputFd(const std::string& path, int standardInput) {
    if (path == "-") {
        m_fd = standardInput;
        return;
    }
    m_fd = OpenInput(path, PathText(path));
    if (m_fd < 0)
        throw CannotOpen(PathText(path), errno);
    m_owned = true;
}

CInputFd::~CInputFd() {
    if (m_owned)
        ::close(m_fd);
}

std::string ReadWholeInput(const std::string& path, int standardInput, std::size_t limit) {
    const bool fromStandardInput = path == "-";
    const int fd = fromStandardInput ? standardInput : OpenInput(path, InputName(path));
    if (fd < 0)
        throw CannotOpen(InputName(path), errno);
    std::string text;
    std::array<char, 65536> block;
    int error = 0;
    while (true) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0)
            break;
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            error = EFBIG;
            break;
        }
        text.append(block.data(), static_cast<std::size_t>(got));
    }
    if (!fromStandardInput)
        ::close(fd);
    if (error == EFBIG)
        throw CInputError(InputName(path) + ": larger than " + std::to_string(limit) + " bytes",
                          InputErrorKind::TooLarge, {.file = InputName(path), .limit = limit});
    if (error != 0)
        throw CannotRead(InputName(path), error);
    return text;
}
