// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/File.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes of `text` that fit in `limit` without cutting a UTF-8 sequence.
std::size_t Utf8Prefix(const std::string& text, std::size_t limit) {
    if (text.size() <= limit)
        return text.size();
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

int CFileException::OsErrorToCause(LONG osError) {
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return accessDenied;
    case EIO:
        return hardIO;
    case ENOSPC:
        return diskFull;
    default:
        return genericException;
    }
}

BOOL CFileException::GetErrorMessage(char* buffer, UINT max, UINT* help) const {
    if (help != nullptr)
        *help = 0;
    if (buffer == nullptr || max == 0)
        return FALSE;

    std::string reason;
    if (m_cause == invalidFile)
        reason = "not a regular file";
    else if (m_lOsError > 0)
        reason = std::strerror(static_cast<int>(m_lOsError));
    else
        reason = "unknown error";

    // A failed read is reported as hardIO by Read; everything else here is
    // about getting the file open.
    const char* what = m_cause == hardIO ? "Can not read" : "Can not open";
    std::string text;
    if (m_strFileName.IsEmpty())
        text = std::string(what) + " the file: " + reason + ".";
    else
        text = std::string(what) + " \"" + m_strFileName.Str() + "\": " + reason + ".";

    const std::size_t n = Utf8Prefix(text, max - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return TRUE;
}

CFile::~CFile() {
    Close();
}

BOOL CFile::Open(LPCSTR path, UINT openFlags, CFileException* error) {
    Close();
    auto fail = [&](int cause, int osError) {
        if (error != nullptr) {
            error->m_cause = cause;
            error->m_lOsError = osError;
            error->m_strFileName = path;
        }
        return FALSE;
    };
    if (path == nullptr || *path == '\0')
        return fail(CFileException::badPath, ENOENT);
    if ((openFlags & (modeWrite | modeReadWrite)) != 0)
        return fail(CFileException::accessDenied, EROFS);

    // O_NONBLOCK keeps a pipe from blocking the open; it is refused below.
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int osError = errno;
        return fail(CFileException::OsErrorToCause(osError), osError);
    }

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int osError = errno;
        ::close(fd);
        return fail(CFileException::OsErrorToCause(osError), osError);
    }
    // open() gives a directory a descriptor on this system; reading it would
    // fail later with a less telling error.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::accessDenied, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(CFileException::invalidFile, EINVAL);
    }
    // Regular files never block; reads should not see the flag.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    m_hFile = fd;
    m_strFileName = path;
    return TRUE;
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_hFile < 0 || ::fstat(m_hFile, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<ULONGLONG>(st.st_size);
}

UINT CFile::Read(void* buffer, UINT count) {
    auto* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_hFile, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw CFileException(CFileException::hardIO, errno, m_strFileName);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Close() {
    if (m_hFile >= 0)
        ::close(m_hFile);
    m_hFile = -1;
    m_strFileName.Empty();
}
