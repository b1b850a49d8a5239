// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet of an Excel workbook (.xlsx, Office Open XML as Excel, WPS and
// LibreOffice write it), read as rows the way a CSV sheet is: the zip
// through libzip, the sheet's XML through expat a row at a time, so that
// memory does not grow with the rows. Shared strings stay in memory up to a
// budget and go to a temporary file past it.
#pragma once

#include "grading/Sheet.h"
#include "grading/SheetOptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The sheet options.sheet names (a name first, then a 1-based number; the
// first sheet when empty) of the workbook at `path`. `source` names it in
// messages; `onBlock` sees every byte of the file once, in order, before
// the first row. Errors are CInputError naming the workbook.
std::unique_ptr<CSheetReader> OpenWorkbookSheet(const std::string& path, std::string source,
                                                const SheetOptions& options,
                                                std::function<void(std::string_view)> onBlock = {},
                                                std::size_t sharedStringsBudget = 8u << 20);

// The sheet options.sheet names of the OpenDocument spreadsheet (.ods) at
// `path`, as OpenWorkbookSheet reads a workbook's: its content.xml through
// expat as it inflates, a row at a time.
std::unique_ptr<CSheetReader> OpenOdsSheet(const std::string& path, std::string source,
                                           const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock = {});

// A workbook held in memory, for the fuzzer: every row of its first sheet
// handed to `onRow` as its fields. Errors are CInputError.
void ReadWorkbookBytes(std::string_view bytes,
                       const std::function<void(std::size_t line, std::size_t fields)>& onRow);

// The same for an OpenDocument spreadsheet.
void ReadOdsBytes(std::string_view bytes,
                  const std::function<void(std::size_t line, std::size_t fields)>& onRow);

// Every byte of the file at `path` handed to `onBlock` once, in order (a
// checksum of the input, for a reader that then reads the file its own
// way); its size. `source` names it in a read error.
std::uint64_t ReadFileOnce(const std::string& path, const std::string& source,
                           const std::function<void(std::string_view)>& onBlock);

// "A" for column 0, "Z", "AA", ... as Excel names columns.
std::string ColumnName(std::size_t column);
