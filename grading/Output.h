// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Output that may be large (grade's rows): buffered, written to a file
// descriptor or kept in a string, with the first write error remembered so
// that a failed write is never taken for a success.
#pragma once

#include "grading/Input.h"

#include <cstddef>
#include <string>
#include <string_view>

class CBufferedOutput {
public:
    // Writes to `fd`, or appends to `*text` when `fd` is -1.
    CBufferedOutput(int fd, std::string* text);
    CBufferedOutput(const CBufferedOutput&) = delete;
    CBufferedOutput& operator=(const CBufferedOutput&) = delete;

    // The buffer the caller appends to; Commit() once it is long enough.
    std::string& Buffer() { return m_buffer; }
    // Writes the buffer out when it has grown past its block size.
    void Commit() {
        if (m_buffer.size() >= kBlock)
            Flush();
    }
    // Writes `data` after what is buffered: a long one straight from where it
    // lies, in one writev with the buffer, without a copy; a short one is
    // buffered.
    void Write(std::string_view data);
    // Writes everything buffered; false once any write has failed.
    bool Flush();
    // errno of the first failed write, 0 if none.
    int Error() const { return m_error; }

private:
    static constexpr std::size_t kBlock = kIoBlockSize;

    int m_fd;
    std::string* m_text;
    std::string m_buffer;
    int m_error = 0;
};

// Writes the whole of `data` to `fd`, retrying short writes; errno or 0.
int WriteAll(int fd, std::string_view data);

// A named output file written through a temporary file beside it and renamed
// over the name at the end, so the name never holds half a result and may be
// the file being read. The temporary name holds the process id
// (".NAME.PID.XXXXXX", within NAME_MAX), and one left by a process that is
// gone (killed by SIGKILL) is removed by the next run writing the same name. A name that is not a
// regular file (/dev/stdout, a pipe, a device) is written directly: renaming over it would replace
// it. The core installs no signal handler: a front that ends on a signal calls RemovePendingOutputs
// from its handler first.
class COutputFile {
public:
    // Opens the temporary file (or the name itself); a CInputError on failure.
    explicit COutputFile(const std::string& path);
    // Removes the temporary file unless Commit() succeeded.
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    int Fd() const { return m_fd; }
    // The name of the file Fd() writes, for a library that writes by name:
    // the temporary file, or the name itself when it is not a regular file.
    const std::string& WritePath() const { return m_temp.empty() ? m_path : m_temp; }
    bool WritesTemporary() const { return !m_temp.empty(); }
    // The name asked for, as given.
    const std::string& Path() const { return m_path; }
    // Closes and renames; a CInputError naming the file on failure (the
    // temporary file is gone then). `writeError` is a write error already
    // seen (errno), which fails the commit the same way.
    void Commit(int writeError);

    // Closes and removes the temporary file; the name keeps what it held.
    // Nothing happens after Commit() or a first Abandon().
    void Abandon();

private:
    std::string m_path;
    std::string m_temp; // empty when writing the name directly
    int m_fd = -1;
    bool m_done = false;
    int m_pendingSlot = -1; // where RemovePendingOutputs finds m_temp
};

// The folder for scratch files: $TMPDIR, or /tmp when it is unset or empty.
std::string TempFolder();

// The one way the core makes a temporary file: `pattern` is a path ending in
// "XXXXXX", which is replaced to name a new private file (mode 0600, closed
// on exec). Its descriptor, or -1 with errno set.
int MakeTempFile(std::string& pattern);

// A private file with no name, made in `folder` as `stem` and six characters
// and unlinked at once: it is gone when its descriptor is closed, whatever
// ends the program. -1 with errno set when it cannot be made.
int MakeNamelessFile(const std::string& folder, std::string_view stem);

// Removes the temporary file of every COutputFile that has neither committed
// nor abandoned. Async-signal-safe: for a front's handler of the signals
// that end the process.
void RemovePendingOutputs() noexcept;
