// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ParallelPass.h"

#include "grading/Input.h"
#include "grading/InputError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <utility>

ByteSource FdByteSource(int fd, std::string source, std::function<void(std::string_view)> onBlock) {
    return [fd, source = std::move(source),
            onBlock = std::move(onBlock)](char* into, std::size_t room) -> std::size_t {
        while (true) {
            const ssize_t got = ::read(fd, into, room);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw CannotRead(source, errno);
            if (got > 0 && onBlock)
                onBlock(std::string_view(into, static_cast<std::size_t>(got)));
            return static_cast<std::size_t>(got);
        }
    };
}

ByteSource SheetByteSource(CCsvReader& reader, std::string source) {
    const CTextDecoder& decoder = *reader.Decoder();
    return FdByteSource(decoder.Fd(), std::move(source), decoder.BlockObserver());
}

void AppendWithLines(std::string& out, const PassChunk& chunk) {
    std::size_t from = 0;
    for (const PassChunk::LineAt& mark : chunk.lines) {
        out.append(chunk.text, from, mark.at - from);
        out += std::to_string(mark.line);
        from = mark.at;
    }
    out.append(chunk.text, from, std::string::npos);
}

unsigned AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

// Bytes as read, in a buffer that grows without filling what it gains.
struct RawBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    std::size_t capacity = 0;

    void Reserve(std::size_t want) {
        if (want <= capacity)
            return;
        auto bigger = std::make_unique_for_overwrite<char[]>(want);
        if (size != 0)
            std::memcpy(bigger.get(), data.get(), size);
        data = std::move(bigger);
        capacity = want;
    }
    void Assign(std::string_view bytes) {
        size = 0;
        Reserve(bytes.size());
        if (!bytes.empty())
            std::memcpy(data.get(), bytes.data(), bytes.size());
        size = bytes.size();
    }
    std::string_view View() const { return {data.get(), size}; }
};

struct Slot {
    RawBytes input;
    // The input ends with this chunk (a character cut off at its end is
    // an error), or stops inside a row there (too long a row, or a read
    // error after it): that row is not read.
    bool last = false;
    bool stopsShort = false;
    bool tooLong = false; // stops short at a row with no end within the limit
    // Of a sheet read in row chunks: the chunk is not read by the workers
    // (its sheet's reader reads on from its start), and what a worker found
    // of one that was.
    bool fallBack = false;
    RowChunkFacts facts;
    PassChunk out;
    std::size_t lines = 0;       // the lines the chunk spans
    DecodeProblem problem;       // a byte not of the encoding that stops it...
    std::size_t problemLine = 0; // ...on this line of the chunk
    bool done = false;
    std::exception_ptr error;
};

// What the workers need to know of the sheet.
struct SheetFacts {
    std::string source;
    char separator = ',';
    SheetEncoding encoding = SheetEncoding::Utf8;
};

// The threads of one pass: a reader that cuts the sheet into chunks, the
// workers that decode and grade them, and the calling thread that takes them
// back in order. Every member is guarded by `m_mutex` but the slots'
// contents, which belong to the reader until it queues a slot, to a worker
// from the moment it takes it until it marks it done, and then to the
// calling thread until it gives it back.
class CPipeline {
public:
    using ReadChunk = std::function<bool(Slot& slot)>; // false: the last one
    // What a worker does with a chunk (on its own thread; each worker has
    // its own).
    using ParseChunk = std::function<void(Slot& slot)>;

    // Workers that decode CSV and grade its rows.
    CPipeline(unsigned workers, std::size_t window, const CClassGrader& grader,
              const SheetFacts& sheet, const CParallelPass::OnRow& onRow, ReadChunk readChunk)
        : m_window(window), m_readChunk(std::move(readChunk)) {
        // Made here, so that a decoder that cannot be opened is an error of
        // the pass, not of a thread.
        std::vector<ParseChunk> parsers;
        for (unsigned i = 0; i < workers; ++i)
            parsers.push_back(
                [&sheet, &onRow, grader = CClassGrader(grader),
                 decoder = std::make_shared<CChunkDecoder>(sheet.encoding, sheet.source),
                 row = CsvRow(), grade = RowGrade(), decoded = std::string()](Slot& slot) mutable {
                    ParseCsv(slot, sheet, grader, *decoder, onRow, row, grade, decoded);
                });
        Start(std::move(parsers));
    }
    // Workers that each parse their chunks of rows with `parsers[i]`; an
    // empty last chunk is parsed too (the end of a part may be its error).
    CPipeline(std::size_t window, std::vector<ParseChunk> parsers, ReadChunk readChunk)
        : m_window(window), m_readChunk(std::move(readChunk)), m_queueLast(true) {
        Start(std::move(parsers));
    }

    ~CPipeline() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_workCv.notify_all();
        m_stateCv.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The next chunk in the order of the sheet, once it is graded; nullptr
    // at the end of the sheet or when `stopped` says so (looked at every few
    // milliseconds while waiting). A read error comes out here after every
    // chunk read before it.
    template <class Stopped> Slot* Next(const Stopped& stopped) {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (true) {
            if (stopped())
                return nullptr;
            if (!m_inFlight.empty() && m_inFlight.front()->done) {
                Slot* slot = m_inFlight.front();
                m_inFlight.pop_front();
                return slot;
            }
            if (m_inFlight.empty() && m_readerDone) {
                if (m_readError)
                    std::rethrow_exception(m_readError);
                return nullptr;
            }
            m_stateCv.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    // A slot taken with Next, given back for the reader to fill again.
    void GiveBack(Slot* slot) {
        slot->out.text.clear();
        slot->out.numbers.clear();
        slot->out.bad.clear();
        slot->out.lines.clear();
        slot->lines = 0;
        slot->last = slot->stopsShort = slot->tooLong = slot->fallBack = false;
        slot->facts = {};
        slot->problem = {};
        slot->done = false;
        slot->error = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spare.push_back(slot);
        }
        m_stateCv.notify_all();
    }

private:
    void Start(std::vector<ParseChunk> parsers) {
        m_threads.reserve(parsers.size() + 1);
        for (ParseChunk& parser : parsers)
            m_threads.emplace_back([this, parser = std::move(parser)]() mutable { Work(parser); });
        m_threads.emplace_back([this] { Read(); });
    }

    // Decodes a chunk of CSV and grades its rows.
    static void ParseCsv(Slot& slot, const SheetFacts& sheet, CClassGrader& grader,
                         CChunkDecoder& decoder, const CParallelPass::OnRow& onRow, CsvRow& row,
                         RowGrade& grade, std::string& decoded) {
        const std::string_view text =
            decoder.Decode(slot.input.View(), slot.last, decoded, slot.problem);
        // The chunk continues the sheet: a byte-order mark at its
        // start is text.
        CCsvReader reader(text, sheet.source, false);
        reader.SetSeparator(sheet.separator);
        if (!slot.problem.text.empty() || slot.stopsShort)
            reader.StopsShort();
        slot.out.text.reserve(text.size() + text.size() / 2);
        while (reader.Next(row)) {
            grader.Grade(row, grade);
            if (grade.Bad())
                slot.out.bad.push_back({row.line, grade});
            onRow(row, grade, slot.out);
        }
        slot.lines = reader.Line() - 1;
        slot.problemLine = reader.Line();
    }

    void Read() {
        while (true) {
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_stateCv.wait(
                    lock, [&] { return m_quit || !m_spare.empty() || m_slots.size() < m_window; });
                if (m_quit)
                    return;
                if (!m_spare.empty()) {
                    slot = m_spare.back();
                    m_spare.pop_back();
                } else {
                    m_slots.push_back(std::make_unique<Slot>());
                    slot = m_slots.back().get();
                }
            }
            bool more = false;
            std::exception_ptr readError;
            try {
                more = m_readChunk(*slot);
            } catch (...) {
                // The rows read before the error are graded first, as one
                // thread grades them.
                readError = std::current_exception();
                slot->stopsShort = true;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (slot->input.size == 0 && !slot->fallBack && !(slot->last && m_queueLast)) {
                    m_spare.push_back(slot);
                } else {
                    m_inFlight.push_back(slot);
                    m_todo.push_back(slot);
                }
                m_readError = readError;
                m_readerDone = !more;
            }
            m_workCv.notify_one();
            m_stateCv.notify_all();
            if (!more)
                return;
        }
    }

    void Work(ParseChunk& parse) {
        while (true) {
            Slot* slot = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_workCv.wait(lock, [&] { return m_quit || !m_todo.empty(); });
                if (m_quit)
                    return;
                slot = m_todo.front();
                m_todo.pop_front();
            }
            try {
                parse(*slot);
            } catch (...) {
                slot->error = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                slot->done = true;
            }
            m_stateCv.notify_all();
        }
    }

    const std::size_t m_window;
    ReadChunk m_readChunk;
    bool m_queueLast = false;

    std::mutex m_mutex;
    std::condition_variable m_workCv;  // for the workers: a chunk to grade, or the end
    std::condition_variable m_stateCv; // for the reader and the calling thread
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Slot*> m_spare;
    std::deque<Slot*> m_inFlight; // in the order of the sheet
    std::deque<Slot*> m_todo;     // not taken by a worker yet
    bool m_readerDone = false;
    std::exception_ptr m_readError;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

// Where a chunk of the sheet's bytes may be cut: after the last row end in
// it, found byte by byte (UTF-8 and GB18030 hold no ASCII byte inside a
// character) or, for UTF-16, over its 16-bit code units.
class CRowEnds {
public:
    CRowEnds(SheetEncoding encoding, char separator)
        : m_separator(separator),
          m_utf16(encoding == SheetEncoding::Utf16Le || encoding == SheetEncoding::Utf16Be),
          m_bigEndian(encoding == SheetEncoding::Utf16Be) {}

    // The bytes of one character unit: 2 for UTF-16, else 1.
    std::size_t Unit() const { return m_utf16 ? 2 : 1; }
    // A line feed in the sheet's bytes.
    std::string_view Lf() const {
        return !m_utf16      ? std::string_view("\n")
               : m_bigEndian ? std::string_view("\0\n", 2)
                             : std::string_view("\n\0", 2);
    }

    std::size_t LastIn(std::string_view bytes) {
        if (!m_utf16)
            return CsvLastRowEnd(bytes, m_separator);
        m_units.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < m_units.size(); ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 * i]);
            const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            m_units[i] =
                static_cast<char16_t>(m_bigEndian ? first << 8 | second : second << 8 | first);
        }
        return 2 * CsvLastRowEnd(std::u16string_view(m_units),
                                 static_cast<char16_t>(static_cast<unsigned char>(m_separator)));
    }

private:
    char m_separator;
    bool m_utf16;
    bool m_bigEndian;
    std::u16string m_units;
};

} // namespace

CParallelPass::CParallelPass(CClassPass& pass, ByteSource more, unsigned jobs,
                             std::size_t chunkBytes)
    : m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)), m_pass(pass), m_more(std::move(more)),
      m_jobs(std::max(jobs, 1u)) {}

CParallelPass::CParallelPass(CClassPass& pass, unsigned jobs, std::size_t chunkBytes)
    : m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)), m_pass(pass), m_jobs(std::max(jobs, 1u)) {
}

bool CParallelPass::Run(const OnRow& onRow, const OnChunk& onChunk,
                        const CClassPass::Control& control) {
    if (m_pass.CsvReader() == nullptr)
        return RunChunks(onRow, onChunk, control);
    CCsvReader& reader = *m_pass.CsvReader();
    CTextDecoder* const decoder = reader.Decoder();
    SheetFacts sheet;
    sheet.source = m_pass.Source();
    sheet.separator = reader.Separator();
    sheet.encoding = decoder != nullptr ? decoder->Encoding() : SheetEncoding::Utf8;
    const std::string howRead = decoder != nullptr ? decoder->HowRead() : "UTF-8";
    CRowEnds rowEnds(sheet.encoding, sheet.separator);
    const std::size_t unit = rowEnds.Unit();
    // A row within the parser's limit takes at most this many bytes in the
    // file: a character of UTF-16 or GB18030 takes at most twice its bytes
    // in UTF-8.
    const std::size_t maxRowBytes =
        sheet.encoding == SheetEncoding::Utf8 ? kCsvMaxRowRawBytes : 2 * kCsvMaxRowRawBytes;

    // Written by the reader thread, read here for the progress.
    std::atomic<std::uint64_t> bytesRead{reader.BytesRead()};
    std::size_t line = reader.Line();
    // The bytes the reader holds past the header, as they were in the file,
    // start the first chunk; a header that ended with a CR may still have
    // its LF to come.
    const std::string held =
        decoder != nullptr ? decoder->TakeRest(reader.Unparsed()) : std::string(reader.Unparsed());
    std::size_t heldAt = 0;
    const std::string_view lf = rowEnds.Lf();
    bool dropLf = reader.SkipsLf();
    bool atEnd = false;
    std::string carry; // the bytes after the last cut
    // The bytes after those held, from the held ones first.
    const auto more = [&](char* into, std::size_t room) {
        if (heldAt < held.size()) {
            const std::size_t n = std::min(room, held.size() - heldAt);
            std::memcpy(into, held.data() + heldAt, n);
            heldAt += n;
            return n;
        }
        const std::size_t got = m_more(into, room);
        bytesRead.fetch_add(got, std::memory_order_relaxed);
        return got;
    };

    // On the reader thread: the next chunk, at least m_chunkBytes unless the
    // sheet ends first, cut after its last row end; a row that does not fit
    // makes it longer. False once the sheet has ended.
    const auto readChunk = [&](Slot& slot) {
        RawBytes& chunk = slot.input;
        chunk.Assign(carry);
        carry.clear();
        std::size_t want = m_chunkBytes;
        while (true) {
            while (!atEnd && (chunk.size < want || (dropLf && chunk.size < unit))) {
                chunk.Reserve(std::max(want, chunk.size + m_chunkBytes / 4 + unit));
                const std::size_t room = std::max(want, chunk.size + unit) - chunk.size;
                const std::size_t got = more(chunk.data.get() + chunk.size, room);
                chunk.size += got;
                if (got == 0)
                    atEnd = true;
            }
            if (dropLf && (chunk.size >= unit || atEnd)) {
                dropLf = false;
                if (chunk.View().starts_with(lf)) {
                    std::memmove(chunk.data.get(), chunk.data.get() + unit, chunk.size - unit);
                    chunk.size -= unit;
                }
            }
            if (atEnd) {
                slot.last = true;
                return false;
            }
            const std::size_t end = rowEnds.LastIn(chunk.View());
            if (end > 0) {
                carry.assign(chunk.View().substr(end));
                chunk.size = end;
                return true;
            }
            // No row ends in more bytes than a row within the parser's limit
            // takes: the row that starts the chunk is too long. The worker's
            // parser says so on its line (or finds a bad byte before), and
            // the chunk is the last one read.
            if (chunk.size > maxRowBytes) {
                slot.stopsShort = slot.tooLong = true;
                return false;
            }
            want = std::min(std::max(chunk.size * 2, m_chunkBytes), maxRowBytes + 1);
        }
    };

    const auto stopped = [&] {
        return control.stop && control.stop->load(std::memory_order_relaxed);
    };
    std::uint64_t reported = 0;
    const auto report = [&] {
        const std::uint64_t bytes = bytesRead.load(std::memory_order_relaxed);
        if (control.progress && bytes != reported) {
            reported = bytes;
            control.progress(bytes);
        }
    };
    // Enough chunks in flight that every worker has one while the oldest is
    // finished and the next are read, and no more: memory stays at a few
    // chunks per worker.
    const std::size_t window = static_cast<std::size_t>(m_jobs) + m_jobs / 2 + 2;
    CPipeline pipeline(m_jobs, window, m_pass.Grader(), sheet, onRow, readChunk);
    // A row too long for the parser, told by its line in the chunk: its
    // line in the sheet.
    const auto placed = [&](const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const CCsvRowTooLong& tooLong) {
            throw CCsvRowTooLong(tooLong.Source(), line + tooLong.Line() - 1);
        }
    };
    Slot* slot = nullptr;
    while (true) {
        try {
            slot = pipeline.Next(stopped);
        } catch (...) {
            placed(std::current_exception());
        }
        if (slot == nullptr)
            break;
        // The rows before an error, as one thread gives them, then the
        // error.
        for (PassChunk::BadRow& bad : slot->out.bad)
            bad.line += line - 1;
        for (PassChunk::LineAt& mark : slot->out.lines)
            mark.line += line - 1;
        slot->out.firstLine = line;
        onChunk(slot->out);
        if (slot->error)
            placed(slot->error);
        if (!slot->problem.text.empty())
            throw EncodingError(sheet.source, line + slot->problemLine - 1, slot->problem, howRead,
                                EncodingName(sheet.encoding));
        if (slot->tooLong)
            throw CCsvRowTooLong(sheet.source, line);
        line += slot->lines;
        pipeline.GiveBack(slot);
        report();
    }
    if (stopped())
        return false;
    if (control.progress)
        control.progress(bytesRead.load(std::memory_order_relaxed));
    return true;
}

namespace {

// A chunk of rows longer than this, for want of a row end, is not read by
// the workers: the sheet's reader reads on from there a row at a time. (A
// class's row is a few KiB of XML; the chunks in flight stay small.)
constexpr std::size_t kMaxRowChunkBytes = std::size_t{2} << 20;
// The rows handed on at a time when the sheet's reader reads on.
constexpr std::size_t kRowsReadOnAtATime = 1024;

} // namespace

bool CParallelPass::RunChunks(const OnRow& onRow, const OnChunk& onChunk,
                              const CClassPass::Control& control) {
    const auto stopped = [&] {
        return control.stop && control.stop->load(std::memory_order_relaxed);
    };
    std::uint64_t reported = 0;
    const auto report = [&](std::uint64_t bytes) {
        if (control.progress && bytes != reported) {
            reported = bytes;
            control.progress(bytes);
        }
    };
    CSheetReader& sheet = m_pass.Sheet();
    std::size_t rowsDone = 0; // the rows the workers handed on
    if (const std::unique_ptr<CRowChunks> chunks = sheet.RowChunks()) {
        std::string carry; // the bytes after the last cut
        bool atEnd = false;
        // On the reader thread: the next chunk, at least m_chunkBytes unless
        // the sheet ends first, cut after its last row end.
        const auto readChunk = [&](Slot& slot) {
            RawBytes& chunk = slot.input;
            chunk.Assign(carry);
            carry.clear();
            std::size_t want = m_chunkBytes;
            try {
                while (true) {
                    while (!atEnd && chunk.size < want) {
                        chunk.Reserve(want);
                        const std::size_t got =
                            chunks->Read(chunk.data.get() + chunk.size, want - chunk.size);
                        chunk.size += got;
                        atEnd = got == 0;
                    }
                    if (atEnd) {
                        slot.last = true;
                        return false;
                    }
                    const std::size_t end = chunks->LastRowEnd(chunk.View());
                    if (end > 0) {
                        carry.assign(chunk.View().substr(end));
                        chunk.size = end;
                        return true;
                    }
                    if (chunk.size >= kMaxRowChunkBytes) {
                        slot.fallBack = true;
                        return false;
                    }
                    want = std::min(std::max(chunk.size * 2, m_chunkBytes), kMaxRowChunkBytes);
                }
            } catch (const CInputError&) {
                // A damaged part: the sheet's reader meets the damage where
                // it would on one thread, after the rows before it.
                slot.fallBack = true;
                return false;
            }
        };
        std::vector<CPipeline::ParseChunk> parsers;
        for (unsigned i = 0; i < m_jobs; ++i)
            parsers.push_back([&onRow, grader = m_pass.Grader(), grade = RowGrade(),
                               parser = std::shared_ptr<CRowChunkParser>(chunks->Parser())](
                                  Slot& slot) mutable {
                if (slot.fallBack)
                    return;
                slot.facts = parser->Parse(slot.input.View(), slot.last, [&](const CsvRow& row) {
                    grader.Grade(row, grade);
                    if (grade.Bad())
                        slot.out.bad.push_back({row.line, grade});
                    onRow(row, grade, slot.out);
                });
            });
        bool readOn = false;
        {
            const std::size_t window = static_cast<std::size_t>(m_jobs) + m_jobs / 2 + 2;
            CPipeline pipeline(window, std::move(parsers), readChunk);
            while (Slot* slot = pipeline.Next(stopped)) {
                if (slot->error)
                    std::rethrow_exception(slot->error);
                if (slot->fallBack || !slot->facts.alone) {
                    readOn = true;
                    break;
                }
                const std::size_t base = chunks->Follow(slot->facts);
                for (PassChunk::BadRow& bad : slot->out.bad)
                    bad.line += base;
                for (PassChunk::LineAt& mark : slot->out.lines)
                    mark.line += base;
                slot->out.firstLine = base + 1;
                onChunk(slot->out);
                rowsDone += slot->facts.rows;
                pipeline.GiveBack(slot);
                report(chunks->BytesRead());
            }
            // The threads end here, before the sheet's reader reads on: the
            // chunks are read from its zip.
        }
        if (stopped())
            return false;
        if (!readOn) {
            if (control.progress)
                control.progress(chunks->BytesRead());
            return true;
        }
    }

    // The sheet's own reader reads on past the rows handed on, as one
    // thread reads it.
    CsvRow row;
    for (std::size_t i = 0; i < rowsDone && sheet.Next(row); ++i) {
    }
    CClassGrader grader = m_pass.Grader();
    RowGrade grade;
    PassChunk chunk;
    std::size_t rows = 0;
    const auto hand = [&] {
        if (rows == 0)
            return;
        onChunk(chunk);
        chunk.text.clear();
        chunk.numbers.clear();
        chunk.bad.clear();
        chunk.lines.clear();
        rows = 0;
        report(sheet.BytesRead());
    };
    while (true) {
        if (stopped())
            return false;
        bool more = false;
        try {
            more = sheet.Next(row);
        } catch (...) {
            hand();
            throw;
        }
        if (!more)
            break;
        grader.Grade(row, grade);
        if (grade.Bad())
            chunk.bad.push_back({row.line, grade});
        onRow(row, grade, chunk);
        if (++rows == kRowsReadOnAtATime)
            hand();
    }
    hand();
    if (control.progress)
        control.progress(sheet.BytesRead());
    return true;
}
