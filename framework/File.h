// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading as the program's classes do it: open read-only, ask the
// length, read, close; and the record of why an open or a read failed.
#pragma once

#include "framework/CString.h"
#include "framework/Types.h"

#include <cstdint>

using ULONGLONG = std::uint64_t;

class CFileException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        hardIO = 10,
        sharingViolation = 11,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    virtual ~CFileException() = default;

    // Writes a text that names the file and the system's reason into `buffer`,
    // cut to `max` - 1 bytes (never inside a UTF-8 character) and terminated.
    // `help` receives 0: there is no help context. FALSE when there is no
    // room at all.
    BOOL GetErrorMessage(char* buffer, UINT max, UINT* help = nullptr) const;

    // The cause that goes with the system's error number.
    static int OsErrorToCause(LONG osError);

    int m_cause;
    LONG m_lOsError; // errno; -1 when the system gave none
    CString m_strFileName;
};

class CFile {
public:
    enum : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        typeBinary = 0x8000,
    };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    // Opens `path` for reading. Only read access is offered: the program
    // never writes a file. Something that is not a regular file (a directory,
    // a pipe, a device) is refused, because its "length" means nothing and a
    // pipe would block the caller. On failure fills `error` when given.
    BOOL Open(LPCSTR path, UINT openFlags, CFileException* error = nullptr);

    // The length in bytes of the open file; 0 when none is open.
    ULONGLONG GetLength() const;

    // Reads up to `count` bytes, fewer only at the end of the file. A failure
    // of the system's read throws a CFileException, as the file classes of
    // the classic framework do, so that a caller cannot take a broken read
    // for a short file.
    UINT Read(void* buffer, UINT count);

    void Close();

    int m_hFile = -1; // the file descriptor while open

private:
    CString m_strFileName;
};
