// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Output.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// The temporary files being written, for RemovePendingOutputs. A slot is
// free (0), being filled or emptied (1), or holds a path (2); a signal
// handler only ever reads a slot that holds one.
constexpr std::size_t kPendingSlots = 8;
constexpr std::size_t kPendingPathMax = 4096;
struct PendingSlot {
    std::atomic<int> state{0};
    char path[kPendingPathMax];
};
PendingSlot g_pending[kPendingSlots];

// The slot now holding `temp`, or -1 when none is free or the path is too
// long (the file is then only removed by its COutputFile).
int HoldPending(const std::string& temp) {
    if (temp.size() >= kPendingPathMax)
        return -1;
    for (std::size_t i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (!g_pending[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_pending[i].path, temp.c_str(), temp.size() + 1);
        g_pending[i].state.store(2);
        return static_cast<int>(i);
    }
    return -1;
}

void ReleasePending(int slot) {
    if (slot >= 0)
        g_pending[static_cast<std::size_t>(slot)].state.store(0);
}

// The start of the temporary names beside `base`: ".BASE.", then the process
// id, a dot and mkostemp's six characters. BASE is cut, at a character, so
// that the whole name stays within NAME_MAX however long the name is.
std::string TempPrefix(const std::string& base) {
    constexpr std::size_t kPidDigits = 10; // "." PID "." and six; room for any pid
    const std::size_t room = NAME_MAX - (1 + 1 + kPidDigits + 1 + 6);
    std::size_t keep = std::min(base.size(), room);
    while (keep > 0 && keep < base.size() &&
           (static_cast<unsigned char>(base[keep]) & 0xc0) == 0x80)
        --keep;
    // Appended piece by piece: "." + std::string trips GCC 12's -Wrestrict
    // at -O3 with a false positive.
    std::string prefix = ".";
    prefix.append(base, 0, keep);
    prefix += '.';
    return prefix;
}

// A process that ends on SIGKILL leaves its temporary file. The next run
// writing beside the same name removes those whose process is gone: regular
// files of this user named PREFIX PID "." and six characters, where PID is
// no running process. A process that still runs keeps its file.
void RemoveLeftovers(const std::string& dir, const std::string& prefix) {
    DIR* const folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix))
            continue;
        std::string_view rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        if (dot == 0 || dot == std::string_view::npos || rest.size() - dot - 1 != 6 ||
            rest.substr(0, dot).find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        pid_t pid = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + dot, pid);
        if (error != std::errc() || end != rest.data() + dot || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = dir + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
    ::closedir(folder);
}

} // namespace

void RemovePendingOutputs() noexcept {
    for (PendingSlot& slot : g_pending)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
}

std::string TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

int MakeTempFile(std::string& pattern) {
    return ::mkostemp(pattern.data(), O_CLOEXEC);
}

int MakeNamelessFile(const std::string& folder, std::string_view stem) {
    std::string name = folder + "/";
    name += stem;
    name += "XXXXXX";
    const int fd = MakeTempFile(name);
    if (fd >= 0)
        ::unlink(name.c_str());
    return fd;
}

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t wrote = ::write(fd, data.data(), data.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        if (wrote == 0)
            return EIO;
        data.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

CBufferedOutput::CBufferedOutput(int fd, std::string* text) : m_fd(fd), m_text(text) {
    m_buffer.reserve(kBlock + 4096);
}

bool CBufferedOutput::Flush() {
    if (m_error == 0) {
        if (m_fd < 0)
            m_text->append(m_buffer);
        else
            m_error = WriteAll(m_fd, m_buffer);
    }
    m_buffer.clear();
    return m_error == 0;
}

void CBufferedOutput::Write(std::string_view data) {
    if (data.size() < kBlock / 4 || m_fd < 0) {
        m_buffer.append(data);
        Commit();
        return;
    }
    if (m_error == 0) {
        iovec pieces[2] = {{m_buffer.data(), m_buffer.size()},
                           {const_cast<char*>(data.data()), data.size()}};
        iovec* piece = m_buffer.empty() ? pieces + 1 : pieces;
        int left = m_buffer.empty() ? 1 : 2;
        while (left > 0) {
            const ssize_t wrote = ::writev(m_fd, piece, left);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0) {
                m_error = wrote < 0 ? errno : EIO;
                break;
            }
            // A short write: on from where it stopped.
            auto done = static_cast<std::size_t>(wrote);
            while (left > 0 && done >= piece->iov_len) {
                done -= piece->iov_len;
                ++piece;
                --left;
            }
            if (left > 0) {
                piece->iov_base = static_cast<char*>(piece->iov_base) + done;
                piece->iov_len -= done;
            }
        }
    }
    m_buffer.clear();
}

COutputFile::COutputFile(const std::string& path) : m_path(path) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (RegularFilesOnly())
            throw CInputError(PathText(path) +
                                  ": not a regular file (a FIFO, a device or a folder)",
                              InputErrorKind::NotRegularFile, {.file = PathText(path)});
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw CannotOpen(PathText(path), errno);
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string prefix = TempPrefix(base);
    RemoveLeftovers(dir, prefix);
    m_temp = dir + prefix + std::to_string(::getpid()) + ".XXXXXX";
    m_fd = MakeTempFile(m_temp);
    if (m_fd < 0) {
        const int error = errno;
        m_temp.clear();
        throw CInputError(PathText(path) + ": cannot create a file beside it: " + ErrorText(error),
                          InputErrorKind::CannotCreate,
                          {.file = PathText(path), .systemError = error});
    }
    m_pendingSlot = HoldPending(m_temp);
    // mkostemp makes the file private; the result gets the mode the name
    // had, or the one a new file would get.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
}

COutputFile::~COutputFile() {
    if (!m_done)
        Abandon();
}

void COutputFile::Abandon() {
    if (m_done)
        return;
    m_done = true;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        ReleasePending(m_pendingSlot);
        m_pendingSlot = -1;
    }
}

void COutputFile::Commit(int writeError) {
    int error = writeError;
    if (error == 0) {
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            error = errno;
    }
    if (error == 0 && !m_temp.empty() && ::rename(m_temp.c_str(), m_path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        Abandon();
        throw CInputError(PathText(m_path) + ": cannot write: " + ErrorText(error),
                          InputErrorKind::CannotWrite,
                          {.file = PathText(m_path), .systemError = error});
    }
    m_done = true;
    ReleasePending(m_pendingSlot);
    m_pendingSlot = -1;
}
