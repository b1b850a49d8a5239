// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The one error of the grading core: an input that cannot be used (a file
// that does not open or read, a judgements file or score sheet that is not
// one) or an output that cannot be written. Its text is one line in English
// that names the culprit, any echoed input passed through EchoText or
// Quoted; the command line shows it as it is. Its kind and details say the
// same in parts, for a front that words its messages in its own language.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

enum class InputErrorKind {
    Other,
    CannotOpen,     // file, systemError
    CannotRead,     // file, systemError
    TooLarge,       // file, limit
    CannotCreate,   // file (the output), systemError: no temporary file beside it
    CannotWrite,    // file (the output), systemError
    NoHeader,       // file: the score sheet is empty
    MissingColumn,  // file, line, column: a measure label the header lacks
    RepeatedColumn, // file, line, column: a measure label named twice
    NotJson,        // file, limit (the byte where it stops; 0 when a number overflows)
    NotJudgements,  // file, key: the document is not a judgements file there
    BadJudgement,   // file, key, index, value: a value that is not a judgement
};

struct InputErrorDetails {
    std::string file{}; // as the English line names it (echo-safe)
    std::size_t line = 0;
    std::string column{}; // a measure label
    std::string key{};    // a key of the judgements file
    std::size_t index = 0;
    std::string value{}; // the offending value, echo-safe; empty when none
    std::size_t limit = 0;
    int systemError = 0; // errno
};

class CInputError : public std::runtime_error {
public:
    explicit CInputError(const std::string& what) : std::runtime_error(what) {}
    CInputError(const std::string& what, InputErrorKind kind, InputErrorDetails details)
        : std::runtime_error(what), m_kind(kind), m_details(std::move(details)) {}

    InputErrorKind Kind() const { return m_kind; }
    const InputErrorDetails& Details() const { return m_details; }

private:
    InputErrorKind m_kind = InputErrorKind::Other;
    InputErrorDetails m_details;
};
