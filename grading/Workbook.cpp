// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/Workbook.h"

#include "grading/Echo.h"
#include "grading/Input.h"
#include "grading/InputError.h"
#include "grading/Output.h"
#include "grading/ParallelPass.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;
// The most text one cell may hold; Excel's own limit is 32767 characters.
constexpr std::size_t kMaxCellBytes = 1 << 20;
// Excel's sheet is XFD columns wide; a reference past it is not a cell.
constexpr std::size_t kMaxColumns = 16384;
// Nesting deeper than any workbook part has is refused before it costs.
constexpr int kMaxDepth = 64;
// A part that expands past this many times its compressed size, when it is
// large, is a zip bomb rather than a sheet (XML compresses 10 to 100 times).
constexpr std::uint64_t kMaxRatio = 1000;
constexpr std::uint64_t kRatioFloor = 64u << 20;

// The name without its namespace prefix ("x:c" is "c"), in one pass: it is
// asked for every element and attribute of a sheet.
std::string_view LocalName(const XML_Char* name) {
    const XML_Char* local = name;
    const XML_Char* p = name;
    for (; *p != '\0'; ++p)
        if (*p == ':')
            local = p + 1;
    return std::string_view(local, static_cast<std::size_t>(p - local));
}

const XML_Char* Attribute(const XML_Char** attrs, std::string_view local) {
    for (int i = 0; attrs[i] != nullptr; i += 2)
        if (LocalName(attrs[i]) == local)
            return attrs[i + 1];
    return nullptr;
}

// Where the bytes of a part come from as it is parsed: the zip, or a chunk
// of a sheet's part in memory.
class CPartSource {
public:
    virtual ~CPartSource() = default;
    virtual const std::string& Name() const = 0;
    // Up to `n` bytes into `buffer`; 0 at the end.
    virtual std::size_t Read(char* buffer, std::size_t n) = 0;
};

// One part of the zip, read as it inflates.
class CZipPart : public CPartSource {
public:
    CZipPart(zip_t* zip, const std::string& name, const std::string& source, bool required)
        : m_name(name), m_source(source) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(zip, name.c_str(), 0, &stat) != 0) {
            if (required)
                throw CInputError(
                    source + ": not an Excel workbook (it has no " + EchoText(name) + ")",
                    InputErrorKind::MissingPart, {.file = source, .part = EchoText(name)});
            return;
        }
        if ((stat.valid & ZIP_STAT_SIZE) != 0)
            m_size = stat.size;
        const std::uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) != 0 ? stat.comp_size : 0;
        if (m_size > kRatioFloor && m_size / std::max<std::uint64_t>(packed, 1) > kMaxRatio)
            throw CInputError(
                source + ": " + EchoText(name) + " expands " +
                    std::to_string(m_size / std::max<std::uint64_t>(packed, 1)) +
                    " times its packed size; refused as a zip bomb",
                InputErrorKind::ZipBomb,
                {.file = source,
                 .limit = static_cast<std::size_t>(m_size / std::max<std::uint64_t>(packed, 1)),
                 .part = EchoText(name)});
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE)
            throw CInputError(source + ": " + EchoText(name) +
                                  " is encrypted (remove the password and save it again)",
                              InputErrorKind::EncryptedPart,
                              {.file = source, .part = EchoText(name)});
        m_file = zip_fopen(zip, name.c_str(), 0);
        if (m_file == nullptr)
            throw CInputError(source + ": cannot read " + EchoText(name) + ": " + zip_strerror(zip),
                              InputErrorKind::CannotReadPart,
                              {.file = source, .value = zip_strerror(zip), .part = EchoText(name)});
    }
    ~CZipPart() {
        if (m_file != nullptr)
            zip_fclose(m_file);
    }
    CZipPart(const CZipPart&) = delete;
    CZipPart& operator=(const CZipPart&) = delete;

    bool Exists() const { return m_file != nullptr; }
    const std::string& Name() const override { return m_name; }
    std::uint64_t Size() const { return m_size; }
    std::uint64_t Done() const { return m_done; }

    std::size_t Read(char* buffer, std::size_t n) override {
        const zip_int64_t got = zip_fread(m_file, buffer, n);
        if (got < 0)
            throw CInputError(
                m_source + ": cannot read " + EchoText(m_name) + ": " + zip_file_strerror(m_file),
                InputErrorKind::CannotReadPart,
                {.file = m_source, .value = zip_file_strerror(m_file), .part = EchoText(m_name)});
        m_done += static_cast<std::uint64_t>(got);
        // Never more than the directory said: what it said was checked.
        if (m_done > m_size)
            throw CInputError(
                m_source + ": " + EchoText(m_name) + " is longer than the zip directory says",
                InputErrorKind::PartLongerThanSaid, {.file = m_source, .part = EchoText(m_name)});
        return static_cast<std::size_t>(got);
    }

private:
    std::string m_name;
    std::string m_source;
    zip_file_t* m_file = nullptr;
    std::uint64_t m_size = 0;
    std::uint64_t m_done = 0;
};

// An error of a part at `line`, as the parser reports it: "class.xlsx:
// xl/worksheets/sheet1.xml:2: message".
[[noreturn]] void ThrowPartError(const std::string& source, const std::string& part,
                                 std::size_t line, const std::string& message, InputErrorKind kind,
                                 InputErrorDetails details) {
    details.file = source;
    details.part = EchoText(part);
    details.line = line;
    throw CInputError(source + ": " + EchoText(part) + ":" + std::to_string(line) + ": " + message,
                      kind, std::move(details));
}

// An expat parser for one part, with the guards every part gets: a document
// type declaration (the only way to an entity that expands) stops it, and so
// does nesting past kMaxDepth. Handlers are the derived class's.
class CXmlPart {
public:
    CXmlPart(CPartSource& part, std::string source) : m_part(part), m_source(std::move(source)) {
        m_parser = XML_ParserCreate(nullptr);
        if (m_parser == nullptr)
            throw CInputError(m_source + ": out of memory for the XML parser",
                              InputErrorKind::OutOfMemory, {.file = m_source});
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &CXmlPart::OnStart, &CXmlPart::OnEnd);
        XML_SetCharacterDataHandler(m_parser, &CXmlPart::OnText);
        XML_SetStartDoctypeDeclHandler(m_parser, &CXmlPart::OnDoctype);
        XML_SetEntityDeclHandler(m_parser, &CXmlPart::OnEntity);
    }
    virtual ~CXmlPart() { XML_ParserFree(m_parser); }
    CXmlPart(const CXmlPart&) = delete;
    CXmlPart& operator=(const CXmlPart&) = delete;

    // Parses on until a handler suspends the parser (true) or the part ends
    // (false). Errors are CInputError naming the part and its line.
    bool Pump() {
        while (true) {
            XML_Status status;
            if (m_suspended) {
                m_suspended = false;
                status = XML_ResumeParser(m_parser);
            } else if (m_ended) {
                return false;
            } else {
                void* buffer = XML_GetBuffer(m_parser, static_cast<int>(kReadBytes));
                if (buffer == nullptr)
                    throw CInputError(m_source + ": out of memory for " + EchoText(m_part.Name()),
                                      InputErrorKind::OutOfMemory, {.file = m_source});
                const std::size_t got = m_part.Read(static_cast<char*>(buffer), kReadBytes);
                m_ended = got == 0;
                status = XML_ParseBuffer(m_parser, static_cast<int>(got), m_ended);
            }
            if (status == XML_STATUS_ERROR) {
                const std::size_t line = CurrentLine();
                if (!m_error.empty())
                    ThrowPartError(m_source, m_part.Name(), line, m_error, m_errorKind,
                                   m_errorDetails);
                const char* reason = XML_ErrorString(XML_GetErrorCode(m_parser));
                InputErrorDetails details = m_errorDetails;
                details.value = reason;
                ThrowPartError(m_source, m_part.Name(), line, reason, InputErrorKind::BadXml,
                               std::move(details));
            }
            if (status == XML_STATUS_SUSPENDED) {
                m_suspended = true;
                return true;
            }
        }
    }

protected:
    virtual void Start(std::string_view name, const XML_Char** attrs) = 0;
    virtual void End(std::string_view name) = 0;
    virtual void Text(std::string_view text) = 0;

    // Stops the parse with `message` (a CInputError from Pump), of `kind`;
    // Pump adds the file, the part and the line to `details`.
    void Fail(std::string message, InputErrorKind kind, InputErrorDetails details = {}) {
        if (m_error.empty()) {
            m_error = std::move(message);
            m_errorKind = kind;
            m_errorDetails = std::move(details);
        }
        XML_StopParser(m_parser, XML_FALSE);
    }
    // Ends Pump() after the current element, to go on later.
    void Suspend() { XML_StopParser(m_parser, XML_TRUE); }
    bool Failed() const { return !m_error.empty(); }
    // The line of the current event (from 1), and where in the part its
    // bytes end; how deep the elements open around it are.
    std::size_t CurrentLine() const {
        return static_cast<std::size_t>(XML_GetCurrentLineNumber(m_parser));
    }
    std::uint64_t EventEnd() const {
        return static_cast<std::uint64_t>(XML_GetCurrentByteIndex(m_parser)) +
               static_cast<std::uint64_t>(XML_GetCurrentByteCount(m_parser));
    }
    int Depth() const { return m_depth; }

    CPartSource& m_part;
    std::string m_source;

private:
    static void OnStart(void* user, const XML_Char* name, const XML_Char** attrs) {
        auto* self = static_cast<CXmlPart*>(user);
        if (self->Failed())
            return;
        if (++self->m_depth > kMaxDepth) {
            self->Fail("elements nested more than " + std::to_string(kMaxDepth) + " deep",
                       InputErrorKind::XmlTooDeep, {.limit = kMaxDepth});
            return;
        }
        self->Start(LocalName(name), attrs);
    }
    static void OnEnd(void* user, const XML_Char* name) {
        auto* self = static_cast<CXmlPart*>(user);
        --self->m_depth;
        if (!self->Failed())
            self->End(LocalName(name));
    }
    static void OnText(void* user, const XML_Char* text, int length) {
        auto* self = static_cast<CXmlPart*>(user);
        if (!self->Failed())
            self->Text(std::string_view(text, static_cast<std::size_t>(length)));
    }
    static void OnDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<CXmlPart*>(user)->Fail("a document type declaration, which no workbook has",
                                           InputErrorKind::XmlDoctype);
    }
    static void OnEntity(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<CXmlPart*>(user)->Fail("an entity declaration, which no workbook has",
                                           InputErrorKind::XmlDoctype);
    }

    XML_Parser m_parser = nullptr;
    int m_depth = 0;
    bool m_suspended = false;
    bool m_ended = false;
    std::string m_error;
    InputErrorKind m_errorKind = InputErrorKind::Other;
    InputErrorDetails m_errorDetails;
};

// A zip may hold two entries of one name; libzip finds the first, while
// spreadsheet programs show the last. Which one the user sees is not known,
// so such a workbook is refused.
void RefuseDuplicateParts(zip_t* zip, const std::string& source) {
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    std::set<std::string_view> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr)
            continue;
        if (!names.insert(name).second)
            throw CInputError(source + ": " + EchoText(name) +
                                  " is in the workbook twice (which one a program shows differs)",
                              InputErrorKind::DuplicatePart,
                              {.file = source, .part = EchoText(name)});
    }
}

// The workbook's sheets in order, with the part each one is.
struct SheetEntry {
    std::string name;
    std::string relation;
    std::string part;
};

class CWorkbookPart : public CXmlPart {
public:
    using CXmlPart::CXmlPart;
    std::vector<SheetEntry> sheets;

protected:
    void Start(std::string_view name, const XML_Char** attrs) override {
        if (name != "sheet")
            return;
        const XML_Char* sheetName = Attribute(attrs, "name");
        const XML_Char* relation = Attribute(attrs, "id");
        if (sheetName != nullptr && relation != nullptr)
            sheets.push_back({sheetName, relation, {}});
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

class CRelationsPart : public CXmlPart {
public:
    CRelationsPart(CZipPart& part, std::string source, std::vector<SheetEntry>& sheets)
        : CXmlPart(part, std::move(source)), m_sheets(sheets) {}

protected:
    void Start(std::string_view name, const XML_Char** attrs) override {
        if (name != "Relationship")
            return;
        const XML_Char* id = Attribute(attrs, "Id");
        const XML_Char* target = Attribute(attrs, "Target");
        if (id == nullptr || target == nullptr)
            return;
        for (SheetEntry& sheet : m_sheets)
            if (sheet.relation == id) {
                // Relative to xl/, or absolute from the package's root.
                const std::string_view to(target);
                sheet.part =
                    to.starts_with('/') ? std::string(to.substr(1)) : "xl/" + std::string(to);
            }
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}

private:
    std::vector<SheetEntry>& m_sheets;
};

// A file of the temporary folder, gone from it once opened.
int OpenSpillFile(const std::string& source) {
    const int fd = MakeNamelessFile(TempFolder(), "ostrel-strings-");
    if (fd < 0)
        throw CInputError(
            source + ": cannot make a temporary file for the shared strings: " + ErrorText(errno),
            InputErrorKind::TemporaryFile, {.file = source, .systemError = errno});
    return fd;
}

// The shared strings: in memory while they fit the budget, then in two
// temporary files (the texts, and where each one starts), read back through
// a few cached blocks.
class CSharedStrings {
public:
    CSharedStrings(std::size_t budget, std::string source)
        : m_budget(budget), m_source(std::move(source)) {
        m_offsets.push_back(0);
    }
    ~CSharedStrings() {
        if (m_dataFd >= 0)
            ::close(m_dataFd);
        if (m_indexFd >= 0)
            ::close(m_indexFd);
    }
    CSharedStrings(const CSharedStrings&) = delete;
    CSharedStrings& operator=(const CSharedStrings&) = delete;

    void Add(std::string_view text) {
        m_data.append(text);
        m_total += text.size();
        m_offsets.push_back(m_total);
        ++m_count;
        if (Spilled()) {
            if (m_data.size() >= kReadBytes)
                FlushData();
            if (m_offsets.size() * sizeof(std::uint64_t) >= kReadBytes)
                FlushIndex();
        } else if (m_data.size() + m_offsets.size() * sizeof(std::uint64_t) > m_budget) {
            m_dataFd = OpenSpillFile(m_source);
            m_indexFd = OpenSpillFile(m_source);
            FlushData();
            FlushIndex();
        }
    }
    // After the last Add: the end of the last string goes out too.
    void Finish() {
        if (Spilled()) {
            FlushData();
            FlushIndex();
            Write(m_indexFd, std::string_view(reinterpret_cast<const char*>(m_offsets.data()),
                                              sizeof(std::uint64_t)));
        }
    }
    std::size_t Count() const { return m_count; }
    bool Spilled() const { return m_dataFd >= 0; }

    // Blocks of a spill file, a few kept: a sheet asks for its new strings
    // in order and for its repeated ones (names, classes) from wherever they
    // were first added, so one window would be read again and again.
    struct BlockCache {
        explicit BlockCache(std::size_t slots) : block(slots, ~std::uint64_t{0}), data(slots) {}
        std::vector<std::uint64_t> block;
        std::vector<std::string> data;
    };
    // What the spilled strings are read back through; each thread that
    // reads them has its own (the files are only read once written).
    struct Reader {
        explicit Reader(std::size_t slots) : data(slots), index(slots) {}
        BlockCache data, index;
        std::string text;
    };

    // String `i` (< Count()), valid until the next call with `reader`.
    std::string_view Get(std::size_t i, Reader& reader) const {
        if (!Spilled())
            return std::string_view(m_data).substr(m_offsets[i], m_offsets[i + 1] - m_offsets[i]);
        std::array<std::uint64_t, 2> bounds{};
        Window(m_indexFd, reader.index, i * sizeof(std::uint64_t), sizeof(bounds),
               reinterpret_cast<char*>(bounds.data()), m_source);
        const auto length = static_cast<std::size_t>(bounds[1] - bounds[0]);
        reader.text.resize(length);
        Window(m_dataFd, reader.data, bounds[0], length, reader.text.data(), m_source);
        return reader.text;
    }

private:
    void FlushData() {
        Write(m_dataFd, m_data);
        m_data.clear();
    }
    void FlushIndex() {
        // The first offset of the next flush is the last of this one: each
        // string's end is the next one's start.
        const std::uint64_t last = m_offsets.back();
        Write(m_indexFd, std::string_view(reinterpret_cast<const char*>(m_offsets.data()),
                                          (m_offsets.size() - 1) * sizeof(std::uint64_t)));
        m_offsets.assign(1, last);
    }
    void Write(int fd, std::string_view bytes) {
        const int error = WriteAll(fd, bytes);
        if (error != 0)
            throw CInputError(
                m_source + ": cannot write the shared strings' temporary file: " + ErrorText(error),
                InputErrorKind::TemporaryFile, {.file = m_source, .systemError = error});
    }
    static void Window(int fd, BlockCache& cache, std::uint64_t at, std::size_t length, char* out,
                       const std::string& source) {
        while (length > 0) {
            const std::uint64_t block = at / kReadBytes;
            const std::size_t slot = block % cache.block.size();
            std::string& data = cache.data[slot];
            if (cache.block[slot] != block) {
                data.resize(kReadBytes);
                std::size_t got = 0;
                while (got < kReadBytes) {
                    const ssize_t n = ::pread(fd, data.data() + got, kReadBytes - got,
                                              static_cast<off_t>(block * kReadBytes + got));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n <= 0)
                        break;
                    got += static_cast<std::size_t>(n);
                }
                data.resize(got);
                cache.block[slot] = block;
            }
            const auto offset = static_cast<std::size_t>(at - block * kReadBytes);
            if (offset >= data.size())
                throw CInputError(source + ": the shared strings' temporary file is short",
                                  InputErrorKind::TemporaryFile, {.file = source});
            const std::size_t part = std::min(length, data.size() - offset);
            std::memcpy(out, data.data() + offset, part);
            out += part;
            at += part;
            length -= part;
        }
    }

    std::size_t m_budget;
    std::string m_source;
    std::string m_data;
    std::vector<std::uint64_t> m_offsets; // in memory: every end; spilled: the unflushed ones
    std::uint64_t m_total = 0;
    std::size_t m_count = 0;
    int m_dataFd = -1;
    int m_indexFd = -1;
};

class CSharedStringsPart : public CXmlPart {
public:
    CSharedStringsPart(CZipPart& part, std::string source, CSharedStrings& strings)
        : CXmlPart(part, std::move(source)), m_strings(strings) {}

protected:
    void Start(std::string_view name, const XML_Char**) override {
        if (name == "si") {
            m_inItem = true;
            m_text.clear();
        } else if (name == "t" && m_inItem && m_phonetic == 0) {
            m_inText = true;
        } else if (name == "rPh") {
            // A reading guide (furigana, pinyin) is not part of the text.
            ++m_phonetic;
        }
    }
    void End(std::string_view name) override {
        if (name == "t") {
            m_inText = false;
        } else if (name == "rPh") {
            --m_phonetic;
        } else if (name == "si") {
            m_inItem = false;
            m_strings.Add(m_text);
        }
    }
    void Text(std::string_view text) override {
        if (!m_inText)
            return;
        if (m_text.size() + text.size() > kMaxCellBytes) {
            Fail("a shared string longer than " + std::to_string(kMaxCellBytes) + " bytes",
                 InputErrorKind::CellTooLong, {.limit = kMaxCellBytes});
            return;
        }
        m_text.append(text);
    }

private:
    CSharedStrings& m_strings;
    std::string m_text;
    bool m_inItem = false;
    bool m_inText = false;
    int m_phonetic = 0;
};

// "D7": column 3, row 7; false for anything else.
bool ParseCellReference(std::string_view ref, std::size_t& column, std::size_t& row) {
    std::size_t i = 0;
    std::size_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) {
        col = col * 26 + static_cast<std::size_t>(ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kMaxColumns)
        return false;
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(ref.data() + i, ref.data() + ref.size(), number);
    if (error != std::errc() || end != ref.data() + ref.size() || number == 0)
        return false;
    column = col - 1;
    row = number;
    return true;
}

// A number cell's value as the CSV of the same sheet would hold it: the
// shortest text that reads back to the same double, in fixed notation, so
// that "8.3000000000000007" is graded as the 8.3 it is; into `text`.
void NumberText(std::string_view stored, std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    std::array<char, 400> digits;
    const auto written = error == std::errc() && end == stored.data() + stored.size()
                             ? std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                             std::chars_format::fixed)
                             : std::to_chars_result{nullptr, std::errc::invalid_argument};
    if (written.ec != std::errc())
        text.assign(stored);
    else
        text.assign(digits.data(), written.ptr);
}

std::string RowAfterRow(std::size_t number, std::size_t before) {
    return "row " + std::to_string(number) + " after row " + std::to_string(before);
}

class CSheetPart : public CXmlPart {
public:
    // The spilled strings are read through `reader`, of the thread that reads
    // the part.
    CSheetPart(CPartSource& part, std::string source, const CSharedStrings& strings,
               CSharedStrings::Reader& reader)
        : CXmlPart(part, std::move(source)), m_strings(strings), m_reader(reader) {}

    // The next row with a cell in it; false at the end of the sheet.
    bool NextRow() {
        m_ready = false;
        while (!m_ready)
            if (!Pump())
                return m_ready;
        return true;
    }
    std::size_t RowNumber() const { return m_rowNumber; }
    std::size_t Width() const { return m_width; }
    const std::vector<std::string>& Cells() const { return m_cells; }
    const std::vector<CellKind>& Kinds() const { return m_kinds; }
    // How far Kinds() holds this row's: past Width() when the row ends in
    // formulas without a saved value.
    std::size_t KindsWidth() const { return std::max(m_width, m_kindsWidth); }
    // Where in the part the last row given ends, and how deep the elements
    // around it are.
    std::uint64_t RowEnd() const { return m_rowEnd; }
    int OpenElements() const { return Depth(); }
    // Between rows, in no cell and no row: what a chunk of rows read on its
    // own starts from.
    bool BetweenRows() const {
        return !m_inRow && !m_inCell && !m_inValue && !m_inInline && m_phonetic == 0;
    }

    // Reads a chunk of rows cut out of the sheet, not knowing the number of
    // the row before it: a first row without a number is numbered from 0,
    // and a numbered row after it ends the reading (the chunk is then read
    // with the rows before it). Each row with a cell in it is handed to
    // `onRow` as it ends, the chunk read through without stopping.
    void ReadChunk(const std::function<void(const CSheetPart& part)>& onRow) {
        m_chunk = true;
        m_onRow = &onRow;
        while (Pump()) {
        }
    }
    struct ChunkRows {
        bool any = false;      // a row started in the chunk
        bool relative = false; // its first row had no number: numbered from 0
        std::size_t first = 0; // that row's number, and its line
        std::size_t firstLine = 0;
    };
    const ChunkRows& Chunk() const { return m_chunkRows; }

protected:
    void Start(std::string_view name, const XML_Char** attrs) override {
        if (name == "row") {
            ClearRow();
            std::size_t number = m_rowNumber + 1;
            const XML_Char* r = Attribute(attrs, "r");
            if (m_chunk && !m_chunkRows.any) {
                m_chunkRows = {true, r == nullptr, 0, CurrentLine()};
            } else if (m_chunk && m_chunkRows.relative && r != nullptr) {
                Fail("a numbered row after rows numbered from the chunk's start",
                     InputErrorKind::Other);
                return;
            }
            if (r != nullptr) {
                const std::string_view text(r);
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), number);
                if (error != std::errc() || end != text.data() + text.size() || number == 0) {
                    Fail("row number " + Quoted(text) + " is not one", InputErrorKind::BadRowNumber,
                         {.value = EchoText(text)});
                    return;
                }
            }
            if (m_chunk && m_chunkRows.first == 0)
                m_chunkRows.first = number;
            // Rows come in order in every workbook; one that goes back
            // would make the rows' places in messages lie.
            if (number <= m_rowNumber) {
                Fail(RowAfterRow(number, m_rowNumber), InputErrorKind::RowsOutOfOrder,
                     {.index = number, .limit = m_rowNumber});
                return;
            }
            m_rowNumber = number;
            m_nextColumn = 0;
            m_inRow = true;
        } else if (name == "c" && m_inRow) {
            m_column = m_nextColumn;
            // Both attributes a cell's reading needs, in one look at them.
            const XML_Char* r = nullptr;
            const XML_Char* type = nullptr;
            for (int i = 0; attrs[i] != nullptr; i += 2) {
                const std::string_view attribute = LocalName(attrs[i]);
                if (attribute == "r")
                    r = attrs[i + 1];
                else if (attribute == "t")
                    type = attrs[i + 1];
            }
            if (r != nullptr) {
                std::size_t row = 0;
                if (!ParseCellReference(r, m_column, row)) {
                    Fail("cell reference " + Quoted(r) + " is not one",
                         InputErrorKind::BadCellReference, {.value = EchoText(r)});
                    return;
                }
            }
            if (m_column >= kMaxColumns) {
                Fail("a cell past column XFD", InputErrorKind::CellPastLastColumn);
                return;
            }
            m_nextColumn = m_column + 1;
            m_type = type == nullptr ? "n" : type;
            m_value.clear();
            m_formula = false;
            m_saved = false;
            m_inCell = true;
        } else if (m_inCell && name == "f") {
            m_formula = true;
        } else if (m_inCell && name == "v") {
            m_inValue = true;
            m_saved = true;
        } else if (m_inCell && name == "is") {
            m_inInline = true;
        } else if (m_inInline && name == "t" && m_phonetic == 0) {
            m_inValue = true;
        } else if (m_inInline && name == "rPh") {
            ++m_phonetic;
        }
    }
    void End(std::string_view name) override {
        if (name == "v" || name == "t") {
            m_inValue = false;
        } else if (name == "rPh" && m_phonetic > 0) {
            // Only the reading guides counted at their start: one outside
            // an inline string was not.
            --m_phonetic;
        } else if (name == "is") {
            m_inInline = false;
        } else if (name == "c" && m_inCell) {
            m_inCell = false;
            StoreCell();
        } else if (name == "row" && m_inRow) {
            m_inRow = false;
            if (m_width > 0 && m_onRow != nullptr) {
                (*m_onRow)(*this);
            } else if (m_width > 0) {
                m_ready = true;
                m_rowEnd = EventEnd();
                Suspend();
            }
        }
    }
    void Text(std::string_view text) override {
        if (!m_inValue)
            return;
        if (m_value.size() + text.size() > kMaxCellBytes) {
            Fail("a cell longer than " + std::to_string(kMaxCellBytes) + " bytes",
                 InputErrorKind::CellTooLong, {.limit = kMaxCellBytes});
            return;
        }
        m_value.append(text);
    }

private:
    void ClearRow() {
        for (std::size_t i = 0; i < KindsWidth(); ++i) {
            m_cells[i].clear();
            m_kinds[i] = CellKind::Empty;
        }
        m_width = 0;
        m_kindsWidth = 0;
    }
    void StoreCell() {
        if (m_cells.size() <= m_column && (!m_value.empty() || (m_formula && !m_saved) ||
                                           m_type == "inlineStr" || m_type == "str")) {
            m_cells.resize(m_column + 1);
            m_kinds.resize(m_column + 1, CellKind::Empty);
        }
        // A formula whose value was never saved (a program other than a
        // spreadsheet wrote the file): empty, and marked so that a message
        // can say why.
        if (m_formula && !m_saved) {
            m_cells[m_column].clear();
            m_kinds[m_column] = CellKind::NoSavedValue;
            m_kindsWidth = std::max(m_kindsWidth, m_column + 1);
            return;
        }
        // The cell's text goes straight into its place, whose buffer is kept
        // from row to row.
        if (m_value.empty() && m_type != "inlineStr" && m_type != "str")
            return; // a cell with a style and no value
        std::string& text = m_cells[m_column];
        CellKind kind = CellKind::Text;
        if (m_type == "s") {
            std::size_t index = 0;
            const auto [end, error] =
                std::from_chars(m_value.data(), m_value.data() + m_value.size(), index);
            if (error != std::errc() || end != m_value.data() + m_value.size() ||
                index >= m_strings.Count()) {
                Fail("shared string " + Quoted(m_value) + " is not one of the workbook's " +
                         std::to_string(m_strings.Count()),
                     InputErrorKind::BadSharedString,
                     {.value = EchoText(m_value), .limit = m_strings.Count()});
                return;
            }
            text.assign(m_strings.Get(index, m_reader));
        } else if (m_type == "b") {
            text.assign(m_value == "1" ? "TRUE" : "FALSE");
            kind = CellKind::Boolean;
        } else if (m_type == "n") {
            NumberText(m_value, text);
            kind = CellKind::Number;
        } else {
            // inlineStr, str (a formula's text), e (an error such as #DIV/0!),
            // d (an ISO 8601 date): the text as stored.
            text.assign(m_value);
        }
        if (text.empty())
            return;
        m_kinds[m_column] = kind;
        m_width = std::max(m_width, m_column + 1);
    }

    const CSharedStrings& m_strings;
    CSharedStrings::Reader& m_reader;
    std::vector<std::string> m_cells;
    std::vector<CellKind> m_kinds;
    std::size_t m_kindsWidth = 0;
    bool m_formula = false; // the cell being read has a formula
    bool m_saved = false;   // and a value (<v>), if empty
    std::size_t m_width = 0;
    std::size_t m_rowNumber = 0;
    std::size_t m_column = 0;
    std::size_t m_nextColumn = 0;
    std::string m_type;
    std::string m_value;
    bool m_inRow = false;
    bool m_inCell = false;
    bool m_inValue = false;
    bool m_inInline = false;
    bool m_ready = false;
    int m_phonetic = 0;
    std::uint64_t m_rowEnd = 0;
    bool m_chunk = false;
    const std::function<void(const CSheetPart& part)>* m_onRow = nullptr;
    ChunkRows m_chunkRows;
};

struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};

// A row of a sheet as the reader gives it: `width` cells (`kindsWidth` of
// them typed), and at least as many fields as the header has.
template <class CellAt, class KindAt>
void FillRow(CsvRow& row, std::size_t number, std::size_t width, std::size_t kindsWidth,
             std::size_t headerWidth, const CellAt& cellAt, const KindAt& kindAt) {
    const std::size_t fields = std::max(width, headerWidth);
    row.line = number;
    row.fields.clear();
    row.kinds.clear();
    for (std::size_t i = 0; i < fields; ++i) {
        row.fields.emplace_back(i < width ? cellAt(i) : std::string_view());
        row.kinds.push_back(i < kindsWidth ? kindAt(i) : CellKind::Empty);
    }
    row.plain = {};
    row.isPlain = false;
    row.problem.clear();
}

bool IsXmlBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The lines a piece of XML moves its reader on: a CR LF is one line end,
// as a lone CR or LF is. (Found with memchr: most sheets are one line.)
std::size_t LineEnds(std::string_view text) {
    std::size_t ends = 0;
    if (text.empty())
        return ends;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data();
         (at = static_cast<const char*>(
              std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at)
        ++ends;
    for (const char* at = text.data();
         (at = static_cast<const char*>(
              std::memchr(at, '\r', static_cast<std::size_t>(end - at)))) != nullptr;
         ++at)
        if (at + 1 == end || at[1] != '\n')
            ++ends;
    return ends;
}

// A chunk of a sheet's part with what surrounds it in the part: the start
// tags of the elements its rows are in before it, their end tags after it
// (unless the part ends with the chunk).
class CChunkSource : public CPartSource {
public:
    CChunkSource(const std::string& name, std::string_view open, std::string_view chunk,
                 std::string_view close)
        : m_name(name), m_pieces{open, chunk, close} {}
    const std::string& Name() const override { return m_name; }
    std::size_t Read(char* buffer, std::size_t n) override {
        std::size_t got = 0;
        while (got < n && m_piece < m_pieces.size()) {
            std::string_view& piece = m_pieces[m_piece];
            if (piece.empty()) {
                ++m_piece;
                continue;
            }
            const std::size_t part = std::min(n - got, piece.size());
            std::memcpy(buffer + got, piece.data(), part);
            got += part;
            piece.remove_prefix(part);
        }
        return got;
    }

private:
    const std::string& m_name;
    std::array<std::string_view, 3> m_pieces;
    std::size_t m_piece = 0;
};

// What the workers share of a sheet read in chunks; none of it changes
// while they read.
struct SheetChunkContext {
    std::string source;
    std::string part;
    const CSharedStrings* strings = nullptr; // in memory
    std::string open;                        // the start tags around the rows
    std::string close;                       // and their end tags
    std::size_t headerWidth = 0;
};

// One worker's reader: a chunk is read whole, its rows kept, and only then
// handed on.
class CSheetChunkParser : public CRowChunkParser {
public:
    explicit CSheetChunkParser(const SheetChunkContext& context)
        : m_context(context), m_reader(kWorkerSpillBlocks),
          m_keep([this](const CSheetPart& part) { Keep(part); }) {}

    RowChunkFacts Parse(std::string_view chunk, bool last,
                        const std::function<void(const CsvRow& row)>& onRow) override {
        RowChunkFacts facts;
        CChunkSource bytes(m_context.part, m_context.open, chunk,
                           last ? std::string_view() : std::string_view(m_context.close));
        CSheetPart part(bytes, m_context.source, *m_context.strings, m_reader);
        m_rows.clear();
        m_text.clear();
        m_cells.clear();
        m_kinds.clear();
        try {
            part.ReadChunk(m_keep);
        } catch (const CInputError&) {
            // Whatever it is (a cut in a comment, or a fault of the part),
            // the reader that reads the part whole says what it is.
            facts.alone = false;
            return facts;
        }
        if (!part.BetweenRows()) {
            facts.alone = false;
            return facts;
        }
        const CSheetPart::ChunkRows& rows = part.Chunk();
        facts.rows = m_rows.size();
        facts.lines = LineEnds(chunk);
        facts.anyRow = rows.any;
        facts.relative = rows.relative;
        facts.firstRow = rows.first;
        facts.firstRowLine = rows.firstLine;
        facts.lastRow = part.RowNumber();
        for (const KeptRow& kept : m_rows) {
            FillRow(
                m_row, kept.number, kept.width, kept.kindsWidth, m_context.headerWidth,
                [&](std::size_t i) {
                    const auto [at, size] = m_cells[kept.cells + i];
                    return std::string_view(m_text).substr(at, size);
                },
                [&](std::size_t i) { return m_kinds[kept.kinds + i]; });
            onRow(m_row);
        }
        return facts;
    }

private:
    struct KeptRow {
        std::size_t number, width, kindsWidth, cells, kinds;
    };
    void Keep(const CSheetPart& part) {
        m_rows.push_back(
            {part.RowNumber(), part.Width(), part.KindsWidth(), m_cells.size(), m_kinds.size()});
        for (std::size_t i = 0; i < part.Width(); ++i) {
            const std::string& cell = part.Cells()[i];
            m_cells.emplace_back(m_text.size(), cell.size());
            m_text += cell;
        }
        m_kinds.insert(m_kinds.end(), part.Kinds().begin(),
                       part.Kinds().begin() + static_cast<std::ptrdiff_t>(part.KindsWidth()));
    }

    // A worker's rows ask for strings near each other in the file: fewer
    // blocks of it are kept than one reader of the whole sheet keeps.
    static constexpr std::size_t kWorkerSpillBlocks = 4;

    const SheetChunkContext& m_context;
    CSharedStrings::Reader m_reader;
    const std::function<void(const CSheetPart& part)> m_keep;
    std::vector<KeptRow> m_rows;
    std::string m_text;
    std::vector<std::pair<std::size_t, std::size_t>> m_cells;
    std::vector<CellKind> m_kinds;
    CsvRow m_row;
};

// The rest of a sheet's part after its header row, inflated from a second
// reading of the part (the first one stays where the header ended, to read
// on from there should a chunk not be read on its own).
class CSheetChunks : public CRowChunks {
public:
    // Null when the part cannot be cut into chunks: not in UTF-8, or its
    // rows inside a row or a cell.
    static std::unique_ptr<CSheetChunks> Make(zip_t* zip, SheetChunkContext context,
                                              std::uint64_t headerEnd, int depth,
                                              std::size_t headerRow, std::uint64_t fileSize) {
        try {
            auto chunks = std::unique_ptr<CSheetChunks>(
                new CSheetChunks(zip, std::move(context), headerRow, fileSize));
            if (!chunks->ReadHead(headerEnd, depth))
                return nullptr;
            return chunks;
        } catch (const CInputError&) {
            // The first reading reads on and meets it where it is.
            return nullptr;
        }
    }

    std::size_t Read(char* into, std::size_t room) override {
        if (m_heldAt < m_held.size()) {
            const std::size_t n = std::min(room, m_held.size() - m_heldAt);
            std::memcpy(into, m_held.data() + m_heldAt, n);
            m_heldAt += n;
            return n;
        }
        const std::size_t got = m_part.Read(into, room);
        m_done.fetch_add(got, std::memory_order_relaxed);
        return got;
    }

    // After the last end tag of a row ("</row>", "</x:row >").
    std::size_t LastRowEnd(std::string_view bytes) const override {
        for (std::size_t end = bytes.size(); end > 0;) {
            const std::size_t close = bytes.rfind('>', end - 1);
            if (close == std::string_view::npos)
                return 0;
            end = close;
            std::size_t name = close;
            while (name > 0 && IsXmlBlank(bytes[name - 1]))
                --name;
            if (name < 3 || bytes.substr(name - 3, 3) != "row")
                continue;
            name -= 3;
            if (name > 0 && bytes[name - 1] == ':') {
                --name;
                while (name > 0 && bytes[name - 1] != '/' && bytes[name - 1] != '<' &&
                       bytes[name - 1] != '>' && !IsXmlBlank(bytes[name - 1]))
                    --name;
            }
            if (name >= 2 && bytes[name - 1] == '/' && bytes[name - 2] == '<')
                return close + 1;
        }
        return 0;
    }

    std::uint64_t BytesRead() const override {
        return CWorkbookSheetReader::ShareOfFile(m_fileSize, m_done.load(std::memory_order_relaxed),
                                                 m_part.Size());
    }

    std::unique_ptr<CRowChunkParser> Parser() const override {
        return std::make_unique<CSheetChunkParser>(m_context);
    }

    std::size_t Follow(const RowChunkFacts& facts) override {
        std::size_t base = 0;
        if (facts.anyRow && facts.relative) {
            base = m_lastRow;
            m_lastRow += facts.lastRow;
        } else if (facts.anyRow) {
            // The one check that needs the row before the chunk.
            if (facts.firstRow <= m_lastRow)
                ThrowPartError(m_context.source, m_context.part, m_lineEnds + facts.firstRowLine,
                               RowAfterRow(facts.firstRow, m_lastRow),
                               InputErrorKind::RowsOutOfOrder,
                               {.index = facts.firstRow, .limit = m_lastRow});
            m_lastRow = facts.lastRow;
        }
        m_lineEnds += facts.lines;
        return base;
    }

private:
    CSheetChunks(zip_t* zip, SheetChunkContext context, std::size_t headerRow,
                 std::uint64_t fileSize)
        : m_context(std::move(context)), m_part(zip, m_context.part, m_context.source, true),
          m_fileSize(fileSize), m_lastRow(headerRow) {}

    // Inflates the part up to the end of the header row, and finds the
    // elements open there and the encoding; false when the rest cannot be
    // read in chunks.
    bool ReadHead(std::uint64_t headerEnd, int depth) {
        struct Head {
            std::vector<std::string> open;
            bool utf8 = true;
        } head;
        std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), &XML_ParserFree);
        if (!parser)
            return false;
        XML_SetUserData(parser.get(), &head);
        XML_SetElementHandler(
            parser.get(),
            [](void* user, const XML_Char* name, const XML_Char**) {
                static_cast<Head*>(user)->open.emplace_back(name);
            },
            [](void* user, const XML_Char*) { static_cast<Head*>(user)->open.pop_back(); });
        XML_SetXmlDeclHandler(parser.get(),
                              [](void* user, const XML_Char*, const XML_Char* encoding, int) {
                                  if (encoding != nullptr && strcasecmp(encoding, "UTF-8") != 0)
                                      static_cast<Head*>(user)->utf8 = false;
                              });
        std::string block(kReadBytes, '\0');
        std::uint64_t read = 0;
        bool first = true;
        while (read < headerEnd) {
            const std::size_t got = m_part.Read(block.data(), block.size());
            if (got == 0)
                return false;
            // UTF-16 (a byte-order mark, or a zero byte in the first two)
            // is not cut at bytes.
            if (first && (got < 2 || block[0] == '\xfe' || block[0] == '\xff' || block[0] == '\0' ||
                          block[1] == '\0'))
                return false;
            first = false;
            const auto use =
                static_cast<std::size_t>(std::min<std::uint64_t>(got, headerEnd - read));
            if (XML_Parse(parser.get(), block.data(), static_cast<int>(use), XML_FALSE) !=
                XML_STATUS_OK)
                return false;
            m_lineEnds += LineEnds(std::string_view(block).substr(0, use));
            m_held.assign(block, use, got - use);
            read += got;
        }
        m_done = read;
        if (!head.utf8 || static_cast<int>(head.open.size()) != depth)
            return false;
        for (const std::string& name : head.open) {
            const std::string_view local = LocalName(name.c_str());
            if (local == "row" || local == "c" || local == "f" || local == "v" || local == "is" ||
                local == "t" || local == "rPh")
                return false;
            m_context.open += "<" + name + ">";
        }
        for (auto name = head.open.rbegin(); name != head.open.rend(); ++name)
            m_context.close += "</" + *name + ">";
        return true;
    }

    SheetChunkContext m_context;
    CZipPart m_part;
    std::uint64_t m_fileSize;
    std::atomic<std::uint64_t> m_done{0};
    std::string m_held; // inflated past the header, read first
    std::size_t m_heldAt = 0;
    std::size_t m_lineEnds = 0; // before the next chunk
    std::size_t m_lastRow;      // the number of the row before it
};

class CWorkbookSheet : public CWorkbookSheetReader {
public:
    CWorkbookSheet(std::unique_ptr<zip_t, ZipCloser> zip, std::string source,
                   const SheetOptions& options, std::uint64_t fileSize,
                   std::size_t sharedStringsBudget)
        : CWorkbookSheetReader(std::move(source), "an Excel workbook"), m_zip(std::move(zip)),
          m_fileSize(fileSize), m_strings(sharedStringsBudget, m_source) {
        RefuseDuplicateParts(m_zip.get(), m_source);
        std::vector<SheetEntry> sheets;
        {
            CZipPart part(m_zip.get(), "xl/workbook.xml", m_source, true);
            CWorkbookPart workbook(part, m_source);
            workbook.Pump();
            sheets = std::move(workbook.sheets);
        }
        {
            CZipPart part(m_zip.get(), "xl/_rels/workbook.xml.rels", m_source, true);
            CRelationsPart relations(part, m_source, sheets);
            relations.Pump();
        }
        if (sheets.empty())
            throw CInputError(m_source + ": the workbook has no sheet", InputErrorKind::NoSheet,
                              {.file = m_source});
        const SheetEntry& chosen = Choose(sheets, options.sheet);
        if (chosen.part.empty())
            throw CInputError(m_source + ": sheet " + Quoted(chosen.name) + " has no part",
                              InputErrorKind::SheetWithoutPart,
                              {.file = m_source, .sheet = EchoText(chosen.name)});
        m_sheetName = chosen.name;
        {
            CZipPart part(m_zip.get(), "xl/sharedStrings.xml", m_source, false);
            if (part.Exists()) {
                CSharedStringsPart strings(part, m_source, m_strings);
                strings.Pump();
            }
            m_strings.Finish();
        }
        m_part = std::make_unique<CZipPart>(m_zip.get(), chosen.part, m_source, true);
        m_sheet = std::make_unique<CSheetPart>(*m_part, m_source, m_strings, m_reader);
    }

    bool Next(CsvRow& row) override {
        if (!m_sheet->NextRow())
            return false;
        // Every row below the header is as wide as the header: the cells a
        // row leaves out at its end are empty ones.
        const std::vector<std::string>& cells = m_sheet->Cells();
        const std::vector<CellKind>& kinds = m_sheet->Kinds();
        FillRow(
            row, m_sheet->RowNumber(), m_sheet->Width(), m_sheet->KindsWidth(), m_headerWidth,
            [&](std::size_t i) { return std::string_view(cells[i]); },
            [&](std::size_t i) { return kinds[i]; });
        return true;
    }
    bool ReadsInChunks() const override { return true; }
    std::unique_ptr<CRowChunks> RowChunks() override {
        if (!m_sheet->BetweenRows())
            return nullptr;
        SheetChunkContext context;
        context.source = m_source;
        context.part = m_part->Name();
        context.strings = &m_strings;
        context.headerWidth = m_headerWidth;
        return CSheetChunks::Make(m_zip.get(), std::move(context), m_sheet->RowEnd(),
                                  m_sheet->OpenElements(), m_sheet->RowNumber(), m_fileSize);
    }
    std::uint64_t BytesRead() const override {
        // The sheet's part inflated so far, as a share of the file.
        return ShareOfFile(m_fileSize, m_part->Done(), m_part->Size());
    }

private:
    const SheetEntry& Choose(const std::vector<SheetEntry>& sheets, const std::string& wanted) {
        if (wanted.empty())
            return sheets.front();
        for (const SheetEntry& sheet : sheets)
            if (sheet.name == wanted)
                return sheet;
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (error == std::errc() && end == wanted.data() + wanted.size() && number >= 1 &&
            number <= sheets.size())
            return sheets[number - 1];
        std::string names;
        for (const SheetEntry& sheet : sheets)
            names += (names.empty() ? "" : ", ") + Quoted(sheet.name);
        throw CInputError(
            m_source + ": --sheet " + Quoted(wanted) +
                " is neither the name nor the number of a sheet (it has " +
                std::to_string(sheets.size()) + ": " + names + ")",
            InputErrorKind::NoSuchSheet,
            {.file = m_source, .value = EchoText(wanted), .limit = sheets.size(), .sheet = names});
    }

    std::unique_ptr<zip_t, ZipCloser> m_zip;
    std::uint64_t m_fileSize;
    CSharedStrings m_strings;
    CSharedStrings::Reader m_reader{16};
    std::unique_ptr<CZipPart> m_part;
    std::unique_ptr<CSheetPart> m_sheet;
};

// An OpenDocument spreadsheet's content.xml, every table in it one after
// the other, read a row at a time from the table chosen. Repeated rows and
// cells are written once with their count: an empty one costs nothing
// however often it repeats, a filled one is spread out only as far as a
// sheet reaches (XFD, row 1048576, a row's 1 MiB).
class COdsContent : public CXmlPart {
public:
    COdsContent(CZipPart& part, std::string source, std::string wanted)
        : CXmlPart(part, std::move(source)), m_wanted(std::move(wanted)) {}

    // Reads on to the start of the chosen table; false when the content
    // ends first (Names() then lists the tables).
    bool FindTable() {
        while (!m_inChosen)
            if (!Pump())
                return m_inChosen;
        return true;
    }
    const std::vector<std::string>& Names() const { return m_names; }
    const std::string& TableName() const { return m_tableName; }

    // The next row with a cell in it; false at the end of the table.
    bool NextRow() {
        if (m_repeatsLeft > 0) {
            --m_repeatsLeft;
            ++m_rowNumber;
            return true;
        }
        m_ready = false;
        while (!m_ready && !m_tableEnded)
            if (!Pump())
                break;
        return m_ready;
    }
    std::size_t RowNumber() const { return m_rowNumber; }
    std::size_t Width() const { return m_width; }
    const std::vector<std::string>& Cells() const { return m_cells; }
    const std::vector<CellKind>& Kinds() const { return m_kinds; }

protected:
    void Start(std::string_view name, const XML_Char** attrs) override {
        if (name == "table") {
            if (m_inChosen || m_tableEnded)
                return;
            const XML_Char* tableName = Attribute(attrs, "name");
            m_names.emplace_back(tableName != nullptr ? tableName : "");
            if (IsWanted(m_names.back(), m_names.size())) {
                m_inChosen = true;
                m_tableName = m_names.back();
                Suspend();
            }
            return;
        }
        if (!m_inChosen || m_tableEnded)
            return;
        if (name == "table-row") {
            m_rowRepeat = Count(attrs, "number-rows-repeated", std::size_t{1} << 32);
            m_cells.clear();
            m_kinds.clear();
            m_width = 0;
            m_column = 0;
            m_rowBytes = 0;
            m_inRow = true;
        } else if ((name == "table-cell" || name == "covered-table-cell") && m_inRow) {
            m_cellRepeat = Count(attrs, "number-columns-repeated", std::size_t{1} << 32);
            m_text.clear();
            m_paragraphs = 0;
            m_kind = CellKind::Text;
            m_value.clear();
            const XML_Char* type = Attribute(attrs, "value-type");
            const std::string_view valueType = type != nullptr ? type : "";
            if (valueType == "float" || valueType == "percentage" || valueType == "currency") {
                if (const XML_Char* value = Attribute(attrs, "value")) {
                    NumberText(value, m_value);
                    m_kind = CellKind::Number;
                }
            } else if (valueType == "boolean") {
                if (const XML_Char* value = Attribute(attrs, "boolean-value")) {
                    m_value = std::string_view(value) == "true" ? "TRUE" : "FALSE";
                    m_kind = CellKind::Boolean;
                }
            } else if (valueType == "date") {
                if (const XML_Char* value = Attribute(attrs, "date-value"))
                    m_value = value;
            } else if (valueType == "time") {
                if (const XML_Char* value = Attribute(attrs, "time-value"))
                    m_value = value;
            }
            m_inCell = true;
        } else if (!m_inCell) {
            return;
        } else if (name == "annotation") {
            ++m_annotation;
        } else if (m_annotation > 0) {
            return;
        } else if (name == "p" || name == "h") {
            if (m_paragraphs++ > 0)
                AddText("\n");
        } else if (name == "s") {
            const std::size_t spaces = Count(attrs, "c", kMaxCellBytes);
            if (!Failed() && m_text.size() + spaces <= kMaxCellBytes)
                m_text.append(spaces, ' ');
            else
                Fail("a cell of more than 1 MiB", InputErrorKind::CellTooLong,
                     {.limit = kMaxCellBytes});
        } else if (name == "tab") {
            AddText("\t");
        } else if (name == "line-break") {
            AddText("\n");
        }
    }

    void End(std::string_view name) override {
        if (!m_inChosen || m_tableEnded)
            return;
        if (name == "table") {
            m_tableEnded = true;
            Suspend();
        } else if (name == "annotation" && m_inCell) {
            --m_annotation;
        } else if ((name == "table-cell" || name == "covered-table-cell") && m_inCell) {
            m_inCell = false;
            EndCell();
        } else if (name == "table-row" && m_inRow) {
            m_inRow = false;
            // Rows of nothing only move the count on.
            if (m_width == 0) {
                m_rowNumber += m_rowRepeat;
                return;
            }
            if (m_rowNumber + m_rowRepeat > kMaxRows) {
                Fail("a row past row " + std::to_string(kMaxRows), InputErrorKind::RowPastLastRow,
                     {.limit = kMaxRows});
                return;
            }
            ++m_rowNumber;
            m_repeatsLeft = m_rowRepeat - 1;
            m_cells.resize(m_width);
            m_kinds.resize(m_width, CellKind::Empty);
            m_ready = true;
            Suspend();
        }
    }

    void Text(std::string_view text) override {
        if (m_inCell && m_annotation == 0)
            AddText(text);
    }

private:
    // The sheets are chosen as an Excel workbook's: a name first, then a
    // number from 1 (taken as soon as its table starts).
    bool IsWanted(const std::string& tableName, std::size_t number) const {
        if (m_wanted.empty())
            return number == 1;
        if (tableName == m_wanted)
            return true;
        std::size_t wanted = 0;
        const auto [end, error] =
            std::from_chars(m_wanted.data(), m_wanted.data() + m_wanted.size(), wanted);
        return error == std::errc() && end == m_wanted.data() + m_wanted.size() && wanted == number;
    }

    // A count attribute, 1 when there is none; past `limit` it is refused.
    std::size_t Count(const XML_Char** attrs, std::string_view attribute, std::size_t limit) {
        const XML_Char* text = Attribute(attrs, attribute);
        if (text == nullptr)
            return 1;
        const std::string_view digits(text);
        std::size_t count = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (error != std::errc() || end != digits.data() + digits.size() || count == 0 ||
            count > limit) {
            Fail(std::string(attribute) + " " + Quoted(digits) + " is not a count up to " +
                     std::to_string(limit),
                 InputErrorKind::BadRepeatCount, {.value = EchoText(digits), .limit = limit});
            return 1;
        }
        return count;
    }

    void AddText(std::string_view text) {
        if (m_text.size() + text.size() > kMaxCellBytes) {
            Fail("a cell of more than 1 MiB", InputErrorKind::CellTooLong,
                 {.limit = kMaxCellBytes});
            return;
        }
        m_text.append(text);
    }

    void EndCell() {
        const std::string& text = m_kind == CellKind::Text && m_value.empty() ? m_text : m_value;
        if (text.empty()) {
            // Empty cells only move the column on, however many they are.
            m_column = std::min<std::size_t>(m_column + m_cellRepeat, kMaxColumns + 1);
            return;
        }
        if (m_column + m_cellRepeat > kMaxColumns) {
            Fail("a cell past column XFD", InputErrorKind::CellPastLastColumn);
            return;
        }
        // A filled cell repeated is bounded as a row is.
        if (m_rowBytes + m_cellRepeat * (text.size() + 1) > kCsvMaxRowBytes) {
            Fail("a row of more than 1 MiB", InputErrorKind::RowTooLong,
                 {.limit = kCsvMaxRowBytes});
            return;
        }
        m_rowBytes += m_cellRepeat * (text.size() + 1);
        const std::size_t end = m_column + m_cellRepeat;
        if (m_cells.size() < end) {
            m_cells.resize(end);
            m_kinds.resize(end, CellKind::Empty);
        }
        for (std::size_t c = m_column; c < end; ++c) {
            m_cells[c] = text;
            m_kinds[c] = m_kind;
        }
        m_width = end;
        m_column = end;
    }

    static constexpr std::size_t kMaxRows = 1048576;

    std::string m_wanted;
    std::vector<std::string> m_names;
    std::string m_tableName;
    bool m_inChosen = false;
    bool m_tableEnded = false;
    bool m_ready = false;
    bool m_inRow = false;
    bool m_inCell = false;
    int m_annotation = 0;
    std::size_t m_rowNumber = 0;
    std::size_t m_rowRepeat = 1;
    std::size_t m_repeatsLeft = 0;
    std::size_t m_cellRepeat = 1;
    std::size_t m_column = 0;
    std::size_t m_width = 0;
    std::size_t m_rowBytes = 0;
    std::size_t m_paragraphs = 0;
    CellKind m_kind = CellKind::Text;
    std::string m_value;
    std::string m_text;
    std::vector<std::string> m_cells;
    std::vector<CellKind> m_kinds;
};

class COdsSheet : public CWorkbookSheetReader {
public:
    COdsSheet(std::unique_ptr<zip_t, ZipCloser> zip, std::string source,
              const SheetOptions& options, std::uint64_t fileSize)
        : CWorkbookSheetReader(std::move(source), "an OpenDocument spreadsheet"),
          m_zip(std::move(zip)), m_fileSize(fileSize) {
        if (zip_name_locate(m_zip.get(), "content.xml", 0) < 0)
            throw CInputError(
                m_source + ": not an OpenDocument spreadsheet (it has no content.xml)",
                InputErrorKind::MissingPart, {.file = m_source, .part = "content.xml"});
        m_part = std::make_unique<CZipPart>(m_zip.get(), "content.xml", m_source, true);
        m_content = std::make_unique<COdsContent>(*m_part, m_source, options.sheet);
        if (!m_content->FindTable()) {
            const std::vector<std::string>& names = m_content->Names();
            if (names.empty())
                throw CInputError(m_source + ": the spreadsheet has no sheet",
                                  InputErrorKind::NoSheet, {.file = m_source});
            std::string list;
            for (const std::string& name : names)
                list += (list.empty() ? "" : ", ") + Quoted(name);
            throw CInputError(m_source + ": --sheet " + Quoted(options.sheet) +
                                  " is neither the name nor the number of a sheet (it has " +
                                  std::to_string(names.size()) + ": " + list + ")",
                              InputErrorKind::NoSuchSheet,
                              {.file = m_source,
                               .value = EchoText(options.sheet),
                               .limit = names.size(),
                               .sheet = list});
        }
        m_sheetName = m_content->TableName();
    }

    bool Next(CsvRow& row) override {
        if (!m_content->NextRow())
            return false;
        const std::size_t width = m_content->Width();
        const std::size_t fields = std::max(width, m_headerWidth);
        const std::vector<std::string>& cells = m_content->Cells();
        row.line = m_content->RowNumber();
        row.fields.clear();
        row.kinds.clear();
        for (std::size_t i = 0; i < fields; ++i) {
            row.fields.emplace_back(i < width ? std::string_view(cells[i]) : std::string_view());
            row.kinds.push_back(i < width ? m_content->Kinds()[i] : CellKind::Empty);
        }
        row.plain = {};
        row.isPlain = false;
        row.problem.clear();
        return true;
    }
    std::uint64_t BytesRead() const override {
        return ShareOfFile(m_fileSize, m_part->Done(), m_part->Size());
    }

private:
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    std::uint64_t m_fileSize;
    std::unique_ptr<CZipPart> m_part;
    std::unique_ptr<COdsContent> m_content;
};

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

std::uint64_t ReadFileOnce(const std::string& path, const std::string& source,
                           const std::function<void(std::string_view)>& onBlock) {
    std::uint64_t size = 0;
    CInputFd input(path, -1);
    std::vector<char> block(kReadBytes);
    while (true) {
        const ssize_t got = ::read(input.Fd(), block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw CannotRead(source, errno);
        if (got == 0)
            break;
        size += static_cast<std::uint64_t>(got);
        if (onBlock)
            onBlock(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    return size;
}

std::string ColumnName(std::size_t column) {
    std::string name;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

std::unique_ptr<CSheetReader> OpenWorkbookSheet(const std::string& path, std::string source,
                                                const SheetOptions& options,
                                                std::function<void(std::string_view)> onBlock,
                                                std::size_t sharedStringsBudget) {
    // One open file for both: the bytes once in order for whoever checksums
    // the input, then the zip read by libzip from its directory at the end.
    CInputFd input(path, -1);
    std::uint64_t size = 0;
    if (!onBlock) {
        struct stat st {};
        if (::fstat(input.Fd(), &st) != 0)
            throw CannotRead(source, errno);
        size = static_cast<std::uint64_t>(st.st_size);
    } else {
        std::vector<char> block(kReadBytes);
        while (true) {
            const ssize_t got = ::read(input.Fd(), block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw CannotRead(source, errno);
            if (got == 0)
                break;
            size += static_cast<std::uint64_t>(got);
            onBlock(std::string_view(block.data(), static_cast<std::size_t>(got)));
        }
        if (::lseek(input.Fd(), 0, SEEK_SET) != 0)
            throw CannotRead(source, errno);
    }
    int error = 0;
    zip_t* zip = zip_fdopen(input.Fd(), 0, &error);
    if (zip == nullptr)
        throw CInputError(source + ": not an Excel workbook (" + ZipErrorText(error) + ")",
                          InputErrorKind::NotWorkbook,
                          {.file = source, .value = ZipErrorText(error)});
    input.Release();
    return std::make_unique<CWorkbookSheet>(std::unique_ptr<zip_t, ZipCloser>(zip),
                                            std::move(source), options, size, sharedStringsBudget);
}

void ReadWorkbookBytes(std::string_view bytes,
                       const std::function<void(std::size_t line, std::size_t fields)>& onRow) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* from = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (from == nullptr) {
        zip_error_fini(&error);
        throw CInputError("memory: not an Excel workbook", InputErrorKind::NotWorkbook,
                          {.file = "memory"});
    }
    zip_t* zip = zip_open_from_source(from, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        zip_source_free(from);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw CInputError("memory: not an Excel workbook (" + text + ")",
                          InputErrorKind::NotWorkbook, {.file = "memory", .value = text});
    }
    zip_error_fini(&error);
    CWorkbookSheet sheet(std::unique_ptr<zip_t, ZipCloser>(zip), "memory", SheetOptions{},
                         bytes.size(), 1 << 16);
    CsvRow row;
    while (sheet.Next(row))
        onRow(row.line, row.fields.size());
}

std::unique_ptr<CSheetReader> OpenOdsSheet(const std::string& path, std::string source,
                                           const SheetOptions& options,
                                           std::function<void(std::string_view)> onBlock) {
    const std::uint64_t size = ReadFileOnce(path, source, onBlock);
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (zip == nullptr)
        throw CInputError(
            source + ": not an OpenDocument spreadsheet (" + ZipErrorText(error) + ")",
            InputErrorKind::NotWorkbook, {.file = source, .value = ZipErrorText(error)});
    return std::make_unique<COdsSheet>(std::unique_ptr<zip_t, ZipCloser>(zip), std::move(source),
                                       options, size);
}

void ReadOdsBytes(std::string_view bytes,
                  const std::function<void(std::size_t line, std::size_t fields)>& onRow) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* from = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (from == nullptr) {
        zip_error_fini(&error);
        throw CInputError("memory: not an OpenDocument spreadsheet");
    }
    zip_t* zip = zip_open_from_source(from, ZIP_RDONLY, &error);
    if (zip == nullptr) {
        zip_source_free(from);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw CInputError("memory: not an OpenDocument spreadsheet (" + text + ")");
    }
    zip_error_fini(&error);
    COdsSheet sheet(std::unique_ptr<zip_t, ZipCloser>(zip), "memory", SheetOptions{}, bytes.size());
    CsvRow row;
    while (sheet.Next(row))
        onRow(row.line, row.fields.size());
}
