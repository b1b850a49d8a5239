// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet of an Excel 97-2003 workbook (.xls, BIFF8, as Excel, WPS and
// LibreOffice save it), read as rows the way an .xlsx sheet is: the
// compound file through libgsf, its Workbook stream a record at a time.
// Numbers, shared strings, booleans, errors and formulas by their cached
// value come as the cell holds them; a date is its serial number. Nothing
// is sized by a count the file gives: a row is built from the cells that
// are there.
#pragma once

#include "grading/Sheet.h"
#include "grading/SheetOptions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The sheet options.sheet names (a name first, then a 1-based number; the
// first sheet when empty) of the workbook at `path`. `source` names it in
// messages; `onBlock` sees every byte of the file once, in order, before
// the first row. Errors are CInputError naming the workbook.
std::unique_ptr<CSheetReader> OpenXlsSheet(const std::string& path, std::string source,
                                           const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock = {});

// A workbook held in memory, for the fuzzer: every row of its first sheet
// handed to `onRow` as its fields. Errors are CInputError.
void ReadXlsBytes(std::string_view bytes,
                  const std::function<void(std::size_t line, std::size_t fields)>& onRow);
