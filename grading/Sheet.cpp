// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Sheet.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/MeasureColumns.h"
#include "grading/ParallelPass.h"
#include "grading/Workbook.h"
#include "grading/Xls.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unistd.h>

std::unique_ptr<CRowChunks> CSheetReader::RowChunks() {
    return nullptr;
}

namespace {

// The lines the header may be on, of the start of a sheet: as many as its
// search looks at (up to the row the options name).
std::string_view HeaderSearchLines(std::string_view start, const SheetOptions& options) {
    const std::size_t lines = options.headerRow > 0 ? options.headerRow : kHeaderSearchRows;
    std::size_t end = 0;
    for (std::size_t i = 0; i < lines && end < start.size(); ++i) {
        const std::size_t lf = start.find('\n', end);
        if (lf == std::string_view::npos)
            return start.substr(0, std::min(start.size(), kHeaderSearchBytes));
        end = lf + 1;
    }
    return start.substr(0, std::min(end, kHeaderSearchBytes));
}

class CCsvSheet : public CSheetReader {
public:
    CCsvSheet(int fd, std::string source, const SheetOptions& options,
              std::function<void(std::string_view)> onBlock, std::unique_ptr<CInputFd> owned)
        : CSheetReader(std::move(source)), m_owned(std::move(owned)),
          m_reader(fd, m_source, options.encoding) {
        if (onBlock)
            m_reader.OnBlockRead(std::move(onBlock));
        if (options.separator != SheetSeparator::Detect) {
            m_reader.SetSeparator(SeparatorChar(options.separator));
            return;
        }
        m_reader.SetSeparator(
            ChooseSeparator(HeaderSearchLines(m_reader.Peek(), options), options));
    }

    bool Next(CsvRow& row) override { return m_reader.Next(row); }
    CCsvReader* Csv() override { return &m_reader; }
    std::uint64_t BytesRead() const override { return m_reader.BytesRead(); }
    std::string Where(const CsvRow& row, std::size_t) const override {
        return m_source + ":" + std::to_string(row.line);
    }
    std::string HowRead() const override {
        const char separator = m_reader.Separator();
        return m_reader.Decoder()->HowRead() + " with " +
               (separator == ';'    ? "semicolon"
                : separator == '\t' ? "tab"
                                    : "comma") +
               " separators";
    }
    bool WantsBom() const override {
        const CTextDecoder& decoder = *m_reader.Decoder();
        return decoder.HadBom() || decoder.Encoding() != SheetEncoding::Utf8;
    }
    std::string_view LineEnd() const override {
        return m_reader.FirstRowEndedWithCrLf() ? "\r\n" : "\n";
    }

private:
    std::unique_ptr<CInputFd> m_owned;
    CCsvReader m_reader;
};

} // namespace

char ChooseSeparator(std::string_view headerLines, const SheetOptions& options) {
    const MeasureTargets targets = TargetsOf(options.columns);
    char best = ',';
    std::size_t bestMeasures = 0;
    std::size_t bestFields = 1;
    for (const char separator : {',', ';', '\t'}) {
        // The row that names most measures (the first of them), and its
        // fields; the search ends at a row that names all twelve.
        std::size_t measures = 0;
        std::size_t fields = 0;
        bool first = true;
        bool done = false;
        CCsvReader::ParseAll(
            headerLines,
            [&](const CsvRow& row) {
                if (done)
                    return;
                std::size_t named = 0;
                for (const std::string_view field : row.fields)
                    if (MeasureNamedBy(field, targets))
                        ++named;
                if (first || named > measures) {
                    measures = named;
                    fields = row.fields.size();
                }
                first = false;
                done = named >= kMeasureCount;
            },
            separator);
        if (measures > bestMeasures || (measures == bestMeasures && fields > bestFields)) {
            best = separator;
            bestMeasures = measures;
            bestFields = fields;
        }
    }
    return best;
}

std::unique_ptr<CSheetReader> OpenCsvSheet(int fd, std::string source, const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock) {
    return std::make_unique<CCsvSheet>(fd, std::move(source), options, std::move(onBlock), nullptr);
}

std::unique_ptr<CSheetReader> OpenSheet(const std::string& path, int standardInput,
                                        const SheetOptions& options,
                                        std::function<void(std::string_view)> onBlock) {
    if (path != "-" && NameEndsWith(path, ".xlsx"))
        return OpenWorkbookSheet(path, InputName(path), options, std::move(onBlock));
    if (path != "-" && NameEndsWith(path, ".ods"))
        return OpenOdsSheet(path, InputName(path), options, std::move(onBlock));
    auto input = std::make_unique<CInputFd>(path, standardInput);
    if (path != "-" && NameEndsWith(path, ".xls")) {
        // Some platforms (Blackboard among them) save text with tabs under
        // .xls: with a byte-order mark it is read as the text it is.
        std::array<char, 3> start{};
        const ssize_t got = ::pread(input->Fd(), start.data(), start.size(), 0);
        const std::string_view bytes(start.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
        if (!(bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff") ||
              bytes.starts_with("\xef\xbb\xbf")))
            return OpenXlsSheet(path, InputName(path), options, std::move(onBlock));
    }
    const int fd = input->Fd();
    return std::make_unique<CCsvSheet>(fd, InputName(path), options, std::move(onBlock),
                                       std::move(input));
}
