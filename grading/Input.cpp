// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Input.h"

#include "grading/Echo.h"
#include "grading/InputError.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

CInputFd::CInputFd(const std::string& path, int standardInput) {
    if (path == "-") {
        m_fd = standardInput;
        return;
    }
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    const int fd = fromStandardInput ? standardInput : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
