// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a named input: a file, or the standard input for "-".
#pragma once

#include "grading/InputError.h"

#include <cstddef>
#include <string>

// The size of one read or write of a score sheet or a graded sheet: at a
// megabyte a million rows take some sixty reads instead of a thousand, and
// the buffers stay small beside what the rows themselves cost.
inline constexpr std::size_t kIoBlockSize = std::size_t{1} << 20;

// An input file open for as long as this lives; "-" is `standardInput`,
// which is left open. A file that cannot be opened is a CInputError naming
// it.
class CInputFd {
public:
    CInputFd(const std::string& path, int standardInput);
    ~CInputFd();
    CInputFd(const CInputFd&) = delete;
    CInputFd& operator=(const CInputFd&) = delete;
    int Fd() const { return m_fd; }
    // Hands the descriptor over to a new owner (libzip, which closes it);
    // it is not closed here then.
    void Release() { m_owned = false; }

private:
    int m_fd = -1;
    bool m_owned = false;
};

// The whole content of `path`, or of `standardInput` for "-". A file that
// cannot be opened or read is a CInputError naming it. Files over `limit`
// bytes are refused unread.
std::string ReadWholeInput(const std::string& path, int standardInput, std::size_t limit);

// Whether a file named by its path must be a regular file: the window
// program reads and writes only those, and opens them without blocking, so
// that a FIFO (or a link to one) is refused with a message instead of
// hanging it before a window shows; the command line reads FIFOs by name
// (--judgements <(...)) and leaves this off. "-" is never affected. Set once
// at start, before any thread reads.
void SetRegularFilesOnly(bool on);
bool RegularFilesOnly();

// "-" shows as "standard input" in messages, anything else as PathText.
std::string InputName(const std::string& path);

// The text of errno's `code`, in English whatever the locale.
std::string ErrorText(int code);

// "NAME: cannot open: TEXT" and "NAME: cannot read: TEXT" of errno's `code`,
// with their kinds.
CInputError CannotOpen(const std::string& name, int code);
CInputError CannotRead(const std::string& name, int code);
