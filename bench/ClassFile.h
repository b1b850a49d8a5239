// A class's score sheet for the grade benchmark: a header, then rows of a
// student number, a name and the twelve measure scores, the same file for
// the same seed and row count.
#pragma once

#include <cstdint>
#include <string>

// A scratch file of one benchmark run: $TMPDIR (or /tmp), the benchmark's
// name, the process id and `what`.
std::string BenchTempName(const char* bench, const char* what);

// Writes the file; false when it cannot be written.
bool WriteClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);
