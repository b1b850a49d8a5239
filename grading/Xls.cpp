// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Xls.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/Workbook.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Record types of BIFF8 that the reader looks at.
enum : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000a,
    kFilePass = 0x002f,
    kBoundSheet = 0x0085,
    kSst = 0x00fc,
    kContinue = 0x003c,
    kLabelSst = 0x00fd,
    kNumber = 0x0203,
    kRk = 0x027e,
    kMulRk = 0x00bd,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
    kLabel = 0x0204,
};

// A record is at most this long in BIFF8.
constexpr std::size_t kMaxRecord = 8224;
// Shared strings past this many bytes of UTF-8 are refused: a class's
// names and labels take a few hundred kilobytes.
constexpr std::size_t kMaxSharedBytes = std::size_t{64} << 20;
// The most text one cell may hold (Excel's limit is 32767 characters).
constexpr std::size_t kMaxCellBytes = std::size_t{1} << 20;

struct GObjectUnref {
    void operator()(void* object) const {
        if (object != nullptr)
            g_object_unref(object);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
double F64(const std::uint8_t* p) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// An RK number: a 30-bit integer or the high half of a double, perhaps
// over 100.
double RkValue(std::uint32_t rk) {
    double value = 0;
    if ((rk & 2) != 0) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xfffffffcu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) != 0 ? value / 100 : value;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// A number cell's value as the CSV of the same sheet would hold it: the
// shortest text that reads back to the same double, in fixed notation.
void NumberText(double value, std::string& text) {
    std::array<char, 400> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                       std::chars_format::fixed);
    text.assign(digits.data(), written.ec == std::errc() ? written.ptr : digits.data());
}

const char* ErrorCodeText(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0f:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1d:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    case 0x2a:
        return "#N/A";
    default:
        return "#ERROR!";
    }
}

// The Workbook stream read a record at a time, with one record of lookahead
// for the CONTINUE records that may follow.
class CRecords {
public:
    CRecords(GsfInput* stream, std::string source)
        : m_stream(stream), m_source(std::move(source)) {}

    // The next record into Type()/Body(); false at the end of the stream.
    bool Next() {
        if (m_held) {
            m_held = false;
            return true;
        }
        std::uint8_t head[4];
        const gsf_off_t left = gsf_input_remaining(m_stream);
        if (left < 4)
            return false;
        if (gsf_input_read(m_stream, 4, head) == nullptr)
            throw Damaged("a record cannot be read");
        m_type = U16(head);
        const std::size_t length = U16(head + 2);
        if (length > kMaxRecord)
            throw Damaged("a record of " + std::to_string(length) + " bytes");
        m_body.resize(length);
        if (length > 0 && gsf_input_read(m_stream, length, m_body.data()) == nullptr)
            throw Damaged("a record is cut off");
        return true;
    }
    // Gives the record read last back, for the next Next().
    void Hold() { m_held = true; }
    std::uint16_t Type() const { return m_type; }
    const std::vector<std::uint8_t>& Body() const { return m_body; }

    void Seek(std::uint32_t offset) {
        m_held = false;
        if (offset >= static_cast<std::uint64_t>(gsf_input_size(m_stream)) ||
            gsf_input_seek(m_stream, offset, G_SEEK_SET))
            throw Damaged("a sheet's offset is past the end of the workbook");
    }

    CInputError Damaged(const std::string& what) const {
        return CInputError(m_source + ": a damaged Excel 97-2003 workbook (" + what + ")",
                           InputErrorKind::DamagedWorkbook, {.file = m_source, .value = what});
    }

private:
    GsfInput* m_stream;
    std::string m_source;
    std::uint16_t m_type = 0;
    std::vector<std::uint8_t> m_body;
    bool m_held = false;
};

// The bytes of a record and of the CONTINUE records after it, read as one,
// with the string rule of BIFF8: characters cut by a CONTINUE go on after a
// byte that says how the rest is stored.
class CContinued {
public:
    CContinued(CRecords& records) : m_records(records), m_data(&records.Body()) {}
    explicit CContinued(CRecords& records, bool)
        : m_records(records), m_data(&records.Body()), m_single(true) {}

    bool AtEnd() { return !Ensure(); }
    std::uint8_t Byte() {
        if (!Ensure())
            throw m_records.Damaged("a record ends early");
        return (*m_data)[m_pos++];
    }
    std::uint16_t Word() {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    std::uint32_t Long() {
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    void Skip(std::uint32_t count) {
        while (count > 0) {
            if (!Ensure())
                throw m_records.Damaged("a record ends early");
            const std::size_t n = std::min<std::size_t>(count, m_data->size() - m_pos);
            m_pos += n;
            count -= static_cast<std::uint32_t>(n);
        }
    }

    // An XLUnicodeString's characters after its length (`rich`: the
    // extended form of a shared string, with its runs and phonetics).
    void String(std::uint32_t chars, bool extended, std::string& out) {
        const std::uint8_t flags = Byte();
        bool wide = (flags & 1) != 0;
        std::uint32_t runs = 0;
        std::uint32_t extra = 0;
        if (extended && (flags & 8) != 0)
            runs = Word();
        if (extended && (flags & 4) != 0)
            extra = Long();
        out.clear();
        std::uint32_t pending = 0; // a high surrogate waiting for its pair
        for (std::uint32_t i = 0; i < chars; ++i) {
            if (m_pos >= m_data->size()) {
                if (!Ensure())
                    throw m_records.Damaged("a string ends early");
                wide = (Byte() & 1) != 0;
            }
            std::uint32_t code = wide ? Word() : Byte();
            if (code >= 0xd800 && code < 0xdc00) {
                if (pending != 0)
                    AppendUtf8(out, 0xfffd);
                pending = code;
                continue;
            }
            if (code >= 0xdc00 && code < 0xe000) {
                code =
                    pending != 0 ? 0x10000 + ((pending - 0xd800) << 10) + (code - 0xdc00) : 0xfffd;
                pending = 0;
            } else if (pending != 0) {
                AppendUtf8(out, 0xfffd);
                pending = 0;
            }
            AppendUtf8(out, code);
            if (out.size() > kMaxCellBytes)
                throw m_records.Damaged("a string of more than 1 MiB");
        }
        if (pending != 0)
            AppendUtf8(out, 0xfffd);
        Skip(runs * 4);
        Skip(extra);
    }

private:
    // Whether a byte is left, going on into a CONTINUE record if need be.
    bool Ensure() {
        while (m_pos >= m_data->size()) {
            if (m_single || !m_records.Next())
                return false;
            if (m_records.Type() != kContinue) {
                m_records.Hold();
                m_single = true;
                return false;
            }
            m_pos = 0;
        }
        return true;
    }

    CRecords& m_records;
    const std::vector<std::uint8_t>* m_data;
    std::size_t m_pos = 0;
    bool m_single = false;
};

struct XlsSheetEntry {
    std::string name;
    std::uint32_t offset = 0;
};

struct GsfOpened {
    GPtr<GsfInput> input;
    GPtr<GsfInfile> ole;
    GPtr<GsfInput> stream;
};

GsfOpened OpenStream(GPtr<GsfInput> input, const std::string& source) {
    GError* error = nullptr;
    GsfOpened opened;
    opened.input = std::move(input);
    opened.ole.reset(gsf_infile_msole_new(opened.input.get(), &error));
    if (opened.ole == nullptr) {
        std::string why = error != nullptr ? error->message : "not a compound file";
        if (error != nullptr)
            g_error_free(error);
        throw CInputError(source + ": not an Excel 97-2003 workbook (" + EchoText(why) + ")",
                          InputErrorKind::NotWorkbook, {.file = source, .value = EchoText(why)});
    }
    opened.stream.reset(gsf_infile_child_by_name(opened.ole.get(), "Workbook"));
    if (opened.stream == nullptr) {
        GPtr<GsfInput> old(gsf_infile_child_by_name(opened.ole.get(), "Book"));
        if (old != nullptr)
            throw CInputError(source + ": an Excel 5.0/95 workbook, which is not read: save it "
                                       "as .xlsx",
                              InputErrorKind::OldExcelFormat, {.file = source});
        if (GPtr<GsfInput> encrypted(
                gsf_infile_child_by_name(opened.ole.get(), "EncryptedPackage"));
            encrypted != nullptr)
            throw CInputError(source + ": the workbook is encrypted: save it without a password",
                              InputErrorKind::EncryptedWorkbook, {.file = source});
        throw CInputError(source + ": not an Excel 97-2003 workbook (it has no Workbook stream)",
                          InputErrorKind::MissingPart, {.file = source, .part = "Workbook"});
    }
    return opened;
}

class CXlsSheet : public CWorkbookSheetReader {
public:
    CXlsSheet(GsfOpened opened, std::string source, const SheetOptions& options,
              std::uint64_t fileSize)
        : CWorkbookSheetReader(std::move(source), "an Excel 97-2003 workbook"),
          m_opened(std::move(opened)), m_records(m_opened.stream.get(), m_source),
          m_fileSize(fileSize) {
        ReadGlobals();
        const XlsSheetEntry& chosen = Choose(options.sheet);
        m_sheetName = chosen.name;
        m_records.Seek(chosen.offset);
        if (!m_records.Next() || m_records.Type() != kBof)
            throw m_records.Damaged("a sheet does not start where the workbook says");
    }

    bool Next(CsvRow& row) override {
        if (!ReadRow())
            return false;
        const std::size_t fields = std::max(m_width, m_headerWidth);
        row.line = m_rowNumber + 1;
        row.fields.clear();
        row.kinds.clear();
        for (std::size_t i = 0; i < fields; ++i) {
            row.fields.emplace_back(i < m_width ? std::string_view(m_cells[i])
                                                : std::string_view());
            row.kinds.push_back(i < m_width ? m_kinds[i] : CellKind::Empty);
        }
        row.plain = {};
        row.isPlain = false;
        row.problem.clear();
        return true;
    }
    std::uint64_t BytesRead() const override {
        const gsf_off_t size = gsf_input_size(m_opened.stream.get());
        return ShareOfFile(m_fileSize,
                           static_cast<std::uint64_t>(gsf_input_tell(m_opened.stream.get())),
                           size > 0 ? static_cast<std::uint64_t>(size) : 0);
    }

private:
    void ReadGlobals() {
        if (!m_records.Next() || m_records.Type() != kBof || m_records.Body().size() < 4)
            throw m_records.Damaged("it does not start with a BOF record");
        if (U16(m_records.Body().data()) != 0x0600)
            throw CInputError(m_source + ": an Excel workbook older than 97 (BIFF" +
                                  std::to_string(U16(m_records.Body().data()) >> 8) +
                                  "), which is not read: save it as .xlsx",
                              InputErrorKind::OldExcelFormat, {.file = m_source});
        std::size_t sharedBytes = 0;
        while (m_records.Next()) {
            const std::uint16_t type = m_records.Type();
            if (type == kEof)
                return;
            if (type == kFilePass)
                throw CInputError(m_source +
                                      ": the workbook is encrypted: save it without a password",
                                  InputErrorKind::EncryptedWorkbook, {.file = m_source});
            if (type == kBoundSheet) {
                CContinued body(m_records, true);
                XlsSheetEntry entry;
                entry.offset = body.Long();
                body.Skip(2);
                const std::uint8_t chars = body.Byte();
                body.String(chars, false, entry.name);
                m_sheets.push_back(std::move(entry));
            } else if (type == kSst) {
                CContinued body(m_records);
                body.Skip(4);
                const std::uint32_t unique = body.Long();
                std::string text;
                // As many strings as there are, up to the count: a count
                // that says more is not trusted to size anything.
                for (std::uint32_t i = 0; i < unique && !body.AtEnd(); ++i) {
                    const std::uint16_t chars = body.Word();
                    body.String(chars, true, text);
                    sharedBytes += text.size() + sizeof(std::string);
                    if (sharedBytes > kMaxSharedBytes)
                        throw m_records.Damaged("shared strings of more than 64 MiB");
                    m_shared.push_back(text);
                }
            }
        }
        throw m_records.Damaged("the workbook's globals have no end");
    }

    const XlsSheetEntry& Choose(const std::string& wanted) {
        if (m_sheets.empty())
            throw CInputError(m_source + ": the workbook has no sheet", InputErrorKind::NoSheet,
                              {.file = m_source});
        if (wanted.empty())
            return m_sheets.front();
        for (const XlsSheetEntry& sheet : m_sheets)
            if (sheet.name == wanted)
                return sheet;
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (error == std::errc() && end == wanted.data() + wanted.size() && number >= 1 &&
            number <= m_sheets.size())
            return m_sheets[number - 1];
        std::string names;
        for (const XlsSheetEntry& sheet : m_sheets)
            names += (names.empty() ? "" : ", ") + Quoted(sheet.name);
        throw CInputError(m_source + ": --sheet " + Quoted(wanted) +
                              " is neither the name nor the number of a sheet (it has " +
                              std::to_string(m_sheets.size()) + ": " + names + ")",
                          InputErrorKind::NoSuchSheet,
                          {.file = m_source,
                           .value = EchoText(wanted),
                           .limit = m_sheets.size(),
                           .sheet = names});
    }

    // Puts a cell of the row being read; a cell of a later row ends it.
    // True when the row before is complete.
    bool Put(std::size_t rowNumber, std::size_t column, std::string_view text, CellKind kind) {
        bool ended = false;
        if (!m_inRow || rowNumber != m_building) {
            if (m_inRow && rowNumber < m_building)
                throw m_records.Damaged("row " + std::to_string(rowNumber + 1) + " after row " +
                                        std::to_string(m_building + 1));
            ended = m_inRow && m_buildWidth > 0;
            if (ended)
                Finish();
            m_building = rowNumber;
            m_inRow = true;
            m_buildWidth = 0;
            m_buildBytes = 0;
            for (std::string& cell : m_next)
                cell.clear();
            std::fill(m_nextKinds.begin(), m_nextKinds.end(), CellKind::Empty);
        }
        if (text.empty())
            return ended;
        m_buildBytes += text.size() + 1;
        if (m_buildBytes > kCsvMaxRowBytes)
            throw CInputError(m_source + ":" + EchoText(m_sheetName) + "!" +
                                  std::to_string(rowNumber + 1) + ": the row is longer than 1 MiB",
                              InputErrorKind::RowTooLong,
                              {.file = m_source, .line = rowNumber + 1, .limit = kCsvMaxRowBytes});
        if (m_next.size() <= column) {
            m_next.resize(column + 1);
            m_nextKinds.resize(column + 1, CellKind::Empty);
        }
        m_next[column].assign(text);
        m_nextKinds[column] = kind;
        m_buildWidth = std::max(m_buildWidth, column + 1);
        return ended;
    }

    // The row built so far becomes the row returned.
    void Finish() {
        m_cells.swap(m_next);
        m_kinds.swap(m_nextKinds);
        m_width = m_buildWidth;
        m_rowNumber = m_building;
        if (m_next.size() < m_cells.size()) {
            m_next.resize(m_cells.size());
            m_nextKinds.resize(m_cells.size(), CellKind::Empty);
        }
    }

    // Reads records to the end of the next row with a cell in it.
    bool ReadRow() {
        std::string text;
        while (!m_sheetEnded && m_records.Next()) {
            const std::uint16_t type = m_records.Type();
            const std::vector<std::uint8_t>& body = m_records.Body();
            const std::uint8_t* p = body.data();
            bool ended = false;
            // Every cell record starts with its row, its column and its
            // format: six bytes.
            const auto need = [&](std::size_t bytes) {
                if (body.size() < bytes)
                    throw m_records.Damaged("a cell record of " + std::to_string(body.size()) +
                                            " bytes");
            };
            switch (type) {
            case kEof:
                m_sheetEnded = true;
                break;
            case kLabelSst: {
                need(10);
                const std::uint32_t index = U32(p + 6);
                if (index >= m_shared.size())
                    throw m_records.Damaged("a shared string past the end");
                ended = Put(U16(p), U16(p + 2), m_shared[index], CellKind::Text);
                break;
            }
            case kNumber:
                need(14);
                NumberText(F64(p + 6), text);
                ended = Put(U16(p), U16(p + 2), text, CellKind::Number);
                break;
            case kRk:
                need(10);
                NumberText(RkValue(U32(p + 6)), text);
                ended = Put(U16(p), U16(p + 2), text, CellKind::Number);
                break;
            case kMulRk: {
                need(6);
                const std::size_t first = U16(p + 2);
                const std::size_t count = (body.size() - 6) / 6;
                for (std::size_t i = 0; i < count; ++i) {
                    NumberText(RkValue(U32(p + 4 + i * 6 + 2)), text);
                    ended = Put(U16(p), first + i, text, CellKind::Number) || ended;
                }
                break;
            }
            case kBoolErr:
                need(8);
                if (p[7] == 0)
                    ended =
                        Put(U16(p), U16(p + 2), p[6] != 0 ? "TRUE" : "FALSE", CellKind::Boolean);
                else
                    ended = Put(U16(p), U16(p + 2), ErrorCodeText(p[6]), CellKind::Text);
                break;
            case kFormula: {
                need(20);
                const std::size_t row = U16(p);
                const std::size_t column = U16(p + 2);
                if (U16(p + 12) != 0xffff) {
                    NumberText(F64(p + 6), text);
                    ended = Put(row, column, text, CellKind::Number);
                } else if (p[6] == 1) {
                    ended = Put(row, column, p[8] != 0 ? "TRUE" : "FALSE", CellKind::Boolean);
                } else if (p[6] == 2) {
                    ended = Put(row, column, ErrorCodeText(p[8]), CellKind::Text);
                } else if (p[6] == 0) {
                    // The text follows in a STRING record.
                    text.clear();
                    if (m_records.Next()) {
                        if (m_records.Type() == kString && m_records.Body().size() >= 3) {
                            CContinued string(m_records);
                            const std::uint16_t chars = string.Word();
                            string.String(chars, false, text);
                        } else {
                            m_records.Hold();
                        }
                    }
                    ended = Put(row, column, text, CellKind::Text);
                } else {
                    ended = Put(row, column, {}, CellKind::Empty);
                }
                break;
            }
            case kLabel: {
                need(9);
                CContinued label(m_records, true);
                label.Skip(6);
                const std::uint16_t chars = label.Word();
                label.String(chars, false, text);
                ended = Put(U16(p), U16(p + 2), text, CellKind::Text);
                break;
            }
            default:
                break;
            }
            if (ended)
                return true;
        }
        // The last row, once the sheet has ended.
        if (m_inRow && m_buildWidth > 0) {
            Finish();
            m_inRow = false;
            return true;
        }
        m_inRow = false;
        return false;
    }

    GsfOpened m_opened;
    CRecords m_records;
    std::uint64_t m_fileSize;
    std::vector<XlsSheetEntry> m_sheets;
    std::vector<std::string> m_shared;
    bool m_sheetEnded = false;
    // The row being built from its cells, and the row returned.
    bool m_inRow = false;
    std::size_t m_building = 0;
    std::size_t m_buildWidth = 0;
    std::size_t m_buildBytes = 0;
    std::vector<std::string> m_next;
    std::vector<CellKind> m_nextKinds;
    std::size_t m_rowNumber = 0;
    std::size_t m_width = 0;
    std::vector<std::string> m_cells;
    std::vector<CellKind> m_kinds;
};

} // namespace

std::unique_ptr<CSheetReader> OpenXlsSheet(const std::string& path, std::string source,
                                           const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock) {
    // The file's bytes once, in order, for whoever checksums the input; the
    // compound file is then read by libgsf.
    const std::uint64_t size = ReadFileOnce(path, source, onBlock);
    GError* error = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &error));
    if (input == nullptr) {
        std::string why = error != nullptr ? error->message : "cannot open";
        if (error != nullptr)
            g_error_free(error);
        throw CInputError(source + ": cannot open: " + EchoText(why), InputErrorKind::CannotOpen,
                          {.file = source});
    }
    return std::make_unique<CXlsSheet>(OpenStream(std::move(input), source), std::move(source),
                                       options, size);
}

void ReadXlsBytes(std::string_view bytes,
                  const std::function<void(std::size_t line, std::size_t fields)>& onRow) {
    GPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                              static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (input == nullptr)
        throw CInputError("memory: not an Excel 97-2003 workbook");
    CXlsSheet sheet(OpenStream(std::move(input), "memory"), "memory", SheetOptions{}, bytes.size());
    CsvRow row;
    while (sheet.Next(row))
        onRow(row.line, row.fields.size());
}
