// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A class's score sheet for the grade benchmark: a header, then rows of a
// student number, a name and the twelve measure scores, the same file for
// the same seed and row count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the file; false when it cannot be written.
bool WriteClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);

// Writes the file and says so in one line ("class file: ROWS rows, BYTES
// bytes, seed SEED"), or why it could not; false then.
bool WriteAndDescribeClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);

// A name in $TMPDIR (or /tmp) for the file `what` of benchmark `program`,
// private to this process.
std::string BenchTempName(const std::string& program, const std::string& what);

// Runs `program` with `args` (its name not among them), its standard output
// into `outFile`, and waits for it: true when it started and exited with 0,
// else false with what went wrong in `failure`.
bool RunProgramTo(const std::string& program, std::vector<std::string> args,
                  const std::string& outFile, std::string& failure);
