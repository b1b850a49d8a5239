// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The columns a teacher chose for the measures of a sheet whose headers name
// them otherwise, remembered for the next sheet with the same headers: one
// JSON object in $XDG_CONFIG_HOME/ostrel/columns.json from the SHA-256 of the
// sorted headers to the mapping (what --column gives on the command line).
#pragma once

#include "grading/SheetOptions.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The key of a header: the SHA-256 of its fields sorted, one per line.
std::string HeaderKey(std::span<const std::string> header);

// $XDG_CONFIG_HOME/ostrel/columns.json (an absolute XDG_CONFIG_HOME, else
// ~/.config); empty without either.
std::string ColumnMemoryPath();

// The mapping remembered for `key` in the file at `path`; none when there is
// no file, no entry or a damaged file.
std::vector<ColumnMapping> RecallColumns(const std::string& path, const std::string& key);

// `mappings` remembered for `key`: the file rewritten whole through a
// temporary file, its folders made for the user alone; a damaged file is
// replaced. A CInputError when it cannot be written.
void RememberColumns(const std::string& path, const std::string& key,
                     const std::vector<ColumnMapping>& mappings);

// The column a missing measure is likely under: a header that, without a
// platform's suffix, holds the measure's label, is held in it, or shares two
// characters in a row with it ("平时作业" for 作业成绩); the first such column
// not in `taken`.
std::optional<std::size_t> SuggestColumn(std::span<const std::string> header, std::size_t measure,
                                         std::span<const std::size_t> taken);
