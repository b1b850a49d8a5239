// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A class's score sheet for the grade benchmark: a header, then rows of a
// student number, a name and the twelve measure scores, the same file for
// the same seed and row count.
#pragma once

#include <cstdint>
#include <string>

// Writes the file; false when it cannot be written.
bool WriteClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);

// Writes the file and says so in one line ("class file: ROWS rows, BYTES
// bytes, seed SEED"), or why it could not; false then.
bool WriteAndDescribeClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);

// A name in $TMPDIR (or /tmp) for the file `what` of benchmark `program`,
// private to this process.
std::string BenchTempName(const std::string& program, const std::string& what);
