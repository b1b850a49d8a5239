// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV reader of ostrel-cli grade on any bytes. Whatever they are: rows
// come out with at least one field and line numbers that never go back, and
// the rows written out again as grade writes them read back to the same
// fields (a row with a malformed quote is read as best it can and marked, so
// it is left out of the round trip). And where the parallel pass may cut the
// input, the rows of the two parts are the rows of the whole, lines and all.
// Every input is read with each separator the reader knows.
#include "grading/Csv.h"
#include "grading/InputError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fputs("CsvFuzz: ", stderr);
    std::fputs(what, stderr);
    std::fputs("\n", stderr);
    std::abort();
}

using Rows = std::vector<std::vector<std::string>>;

struct ReadRow {
    std::size_t line;
    std::vector<std::string> fields;
    std::string problem;
    bool operator==(const ReadRow&) const = default;
};

// The rows of `reader` to its end, their lines moved on by `lineBase`.
std::vector<ReadRow> AllRows(CCsvReader& reader, std::size_t lineBase) {
    std::vector<ReadRow> rows;
    CsvRow row;
    while (reader.Next(row))
        rows.push_back({row.line + lineBase, {row.fields.begin(), row.fields.end()}, row.problem});
    return rows;
}

void Check(std::string_view input, char separator) {
    const std::size_t size = input.size();
    Rows rows;
    std::string written;
    std::size_t lastLine = 0;
    try {
        CCsvReader::ParseAll(
            input,
            [&](const CsvRow& row) {
                if (row.fields.empty())
                    Fault("a row without fields");
                if (row.line <= lastLine)
                    Fault("line numbers went back");
                lastLine = row.line;
                if (row.isPlain) {
                    std::string joined;
                    for (std::size_t i = 0; i < row.fields.size(); ++i)
                        joined.append(i ? std::string_view(&separator, 1) : "")
                            .append(row.fields[i]);
                    if (joined != row.plain)
                        Fault("a plain row is not its fields joined");
                }
                if (!row.problem.empty())
                    return;
                rows.emplace_back(row.fields.begin(), row.fields.end());
                for (std::size_t i = 0; i < row.fields.size(); ++i) {
                    if (i)
                        written += ',';
                    AppendCsvField(written, row.fields[i]);
                }
                written += '\n';
            },
            separator);
        {
            // The pass cuts what follows the header, so never a byte-order mark:
            // the whole input's is left out of the text the cut is looked for in.
            const std::size_t bom = input.starts_with("\xef\xbb\xbf") ? 3 : 0;
            const std::size_t cut = bom + CsvLastRowEnd(input.substr(bom), separator);
            CCsvReader whole(input, "memory");
            CCsvReader first(input.substr(0, cut), "memory");
            // A cut at 0 leaves the whole input to the second part.
            CCsvReader rest(input.substr(cut), "memory", cut == 0);
            for (CCsvReader* reader : {&whole, &first, &rest})
                reader->SetSeparator(separator);
            std::vector<ReadRow> parts = AllRows(first, 0);
            const std::vector<ReadRow> after = AllRows(rest, first.Line() - 1);
            parts.insert(parts.end(), after.begin(), after.end());
            if (parts != AllRows(whole, 0))
                Fault(
                    "the rows of the parts cut at the last row end are not the rows of the whole");
        }
    } catch (const CInputError& e) {
        // The one refusal: a row past the limit, which only a longer input
        // can hold.
        if (size <= kCsvMaxRowBytes ||
            std::string_view(e.what()).find("the row is longer than 1 MiB") ==
                std::string_view::npos)
            Fault("a refusal other than a row past the limit");
        return;
    }
    Rows again;
    CCsvReader::ParseAll(written, [&](const CsvRow& row) {
        if (!row.problem.empty())
            Fault("written rows read back with a problem");
        again.emplace_back(row.fields.begin(), row.fields.end());
    });
    // A written first field that starts with a byte-order mark reads back
    // without it; that is the one difference allowed.
    if (again.size() != rows.size())
        Fault("written rows read back as another number of rows");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == 0 && !rows[0].empty() && rows[0][0].starts_with("\xef\xbb\xbf"))
            continue;
        if (again[r] != rows[r])
            Fault("written rows read back as other fields");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const char separator : {',', ';', '\t'})
        Check(input, separator);
    return 0;
}
