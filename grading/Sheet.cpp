// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Sheet.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/MeasureColumns.h"
#include "grading/Workbook.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unistd.h>

namespace {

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
        const std::string_view start = m_reader.Peek();
        m_reader.SetSeparator(ChooseSeparator(start.substr(0, start.find('\n')), options));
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

char ChooseSeparator(std::string_view headerLine, const SheetOptions& options) {
    const MeasureTargets targets = TargetsOf(options.columns);
    char best = ',';
    std::size_t bestMeasures = 0;
    std::size_t bestFields = 1;
    for (const char separator : {',', ';', '\t'}) {
        std::size_t measures = 0;
        std::size_t fields = 0;
        bool first = true;
        CCsvReader::ParseAll(
            headerLine,
            [&](const CsvRow& row) {
                if (!first)
                    return;
                first = false;
                fields = row.fields.size();
                for (const std::string_view field : row.fields)
                    if (MeasureNamedBy(field, targets))
                        ++measures;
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
    auto input = std::make_unique<CInputFd>(path, standardInput);
    if (path != "-" && (NameEndsWith(path, ".xls") || NameEndsWith(path, ".ods"))) {
        // Some platforms (Blackboard among them) save text with tabs under
        // .xls: with a byte-order mark it is read as the text it is.
        std::array<char, 3> start{};
        const ssize_t got = ::pread(input->Fd(), start.data(), start.size(), 0);
        const std::string_view bytes(start.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
        if (!NameEndsWith(path, ".xls") ||
            !(bytes.starts_with("\xff\xfe") || bytes.starts_with("\xfe\xff") ||
              bytes.starts_with("\xef\xbb\xbf")))
            throw CInputError(InputName(path) + ": save it as .xlsx or .csv",
                              InputErrorKind::OldExcelFormat, {.file = InputName(path)});
    }
    const int fd = input->Fd();
    return std::make_unique<CCsvSheet>(fd, InputName(path), options, std::move(onBlock),
                                       std::move(input));
}
