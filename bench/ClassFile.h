// A class's score sheet for the grade benchmark: a header, then rows of a
// student number, a name and the twelve measure scores, the same file for
// the same seed and row count.
#pragma once

#include <cstdint>
#include <string>

// Writes the file; false when it cannot be written.
bool WriteClassFile(const std::string& path, std::uint64_t rows, std::uint64_t seed);
