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

ByteSource DecodedByteSource(CCsvReader& reader) {
    // The line a bad byte is on: the reader's line, then one more for every
    // line end handed on since, those it holds unparsed first.
    const std::string_view unparsed = reader.Unparsed();
    std::size_t line = reader.Line() +
                       static_cast<std::size_t>(std::count(unparsed.begin(), unparsed.end(), '\n'));
    return [&reader, line, pending = std::string_view()](char* into,
                                                         std::size_t room) mutable -> std::size_t {
        if (pending.empty())
            pending = reader.NextDecoded(line);
        const std::size_t n = std::min(room, pending.size());
        if (n == 0)
            return 0; // the end of the sheet
        std::memcpy(into, pending.data(), n);
        line += static_cast<std::size_t>(std::count(into, into + n, '\n'));
        pending.remove_prefix(n);
        return n;
    };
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

struct Slot {
    std::string input;
    PassChunk out;
    std::size_t lines = 0; // the lines the chunk spans
    bool done = false;
    std::exception_ptr error;
};

// The threads of one pass: a reader that cuts the sheet into chunks, the
// workers that grade them, and the calling thread that takes them back in
// order. Every member is guarded by `m_mutex` but the slots' contents, which
// belong to the reader until it queues a slot, to a worker from the moment it
// takes it until it marks it done, and then to the calling thread until it
// gives it back.
class CPipeline {
public:
    using ReadChunk = std::function<bool(std::string& chunk)>; // false: the last one

    CPipeline(unsigned workers, std::size_t window, const CClassGrader& grader, std::string source,
              char separator, const CParallelPass::OnRow& onRow, ReadChunk readChunk)
        : m_window(window), m_source(std::move(source)), m_separator(separator), m_onRow(onRow),
          m_readChunk(std::move(readChunk)) {
        m_threads.reserve(workers + 1);
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this, grader] { Work(grader); });
        m_threads.emplace_back([this] { Read(); });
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
        slot->lines = 0;
        slot->done = false;
        slot->error = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_spare.push_back(slot);
        }
        m_stateCv.notify_all();
    }

private:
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
            try {
                more = m_readChunk(slot->input);
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_readError = std::current_exception();
                m_readerDone = true;
                m_spare.push_back(slot);
                m_stateCv.notify_all();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (slot->input.empty()) {
                    m_spare.push_back(slot);
                } else {
                    m_inFlight.push_back(slot);
                    m_todo.push_back(slot);
                }
                m_readerDone = !more;
            }
            m_workCv.notify_one();
            m_stateCv.notify_all();
            if (!more)
                return;
        }
    }

    void Work(CClassGrader grader) {
        CsvRow row;
        RowGrade grade;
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
                // The chunk continues the sheet: a byte-order mark at its
                // start is text.
                CCsvReader reader(slot->input, m_source, false);
                reader.SetSeparator(m_separator);
                slot->out.text.reserve(slot->input.size() + slot->input.size() / 2);
                while (reader.Next(row)) {
                    grader.Grade(row, grade);
                    if (grade.Bad())
                        slot->out.bad.push_back({row.line, grade});
                    m_onRow(row, grade, slot->out);
                }
                slot->lines = reader.Line() - 1;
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
    std::string m_source;
    const char m_separator;
    const CParallelPass::OnRow& m_onRow;
    ReadChunk m_readChunk;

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

} // namespace

CParallelPass::CParallelPass(CClassPass& pass, ByteSource more, unsigned jobs,
                             std::size_t chunkBytes)
    : m_chunkBytes(std::max<std::size_t>(chunkBytes, 1)), m_pass(pass), m_more(std::move(more)),
      m_jobs(std::max(jobs, 1u)) {}

bool CParallelPass::Run(const OnRow& onRow, const OnChunk& onChunk,
                        const CClassPass::Control& control) {
    CCsvReader& reader = *m_pass.CsvReader();
    // Written by the reader thread, read here for the progress.
    std::atomic<std::uint64_t> bytesRead{reader.BytesRead()};
    std::size_t line = reader.Line();
    // The bytes the reader holds past the header start the first chunk; a
    // header that ended with a CR may still have its LF to come.
    std::string carry(reader.Unparsed());
    bool dropLf = reader.SkipsLf();
    if (dropLf && !carry.empty()) {
        if (carry.front() == '\n')
            carry.erase(0, 1);
        dropLf = false;
    }
    bool atEnd = false;
    const char separator = reader.Separator();

    // On the reader thread: the next chunk, at least m_chunkBytes unless the
    // sheet ends first, cut after its last row end; a row that does not fit
    // makes it longer. False once the sheet has ended.
    const auto readChunk = [&](std::string& chunk) {
        chunk.assign(carry);
        carry.clear();
        std::size_t want = m_chunkBytes;
        while (true) {
            while (!atEnd && chunk.size() < want) {
                const std::size_t had = chunk.size();
                chunk.resize(std::max(want, had + m_chunkBytes / 4 + 1));
                const std::size_t got = m_more(chunk.data() + had, chunk.size() - had);
                chunk.resize(had + got);
                bytesRead.fetch_add(got, std::memory_order_relaxed);
                if (got == 0)
                    atEnd = true;
                else if (dropLf) {
                    dropLf = false;
                    if (chunk[had] == '\n')
                        chunk.erase(had, 1);
                }
            }
            if (atEnd)
                return false;
            const std::size_t end = CsvLastRowEnd(chunk, separator);
            if (end > 0) {
                carry.assign(chunk, end, std::string::npos);
                chunk.resize(end);
                return true;
            }
            // No row ends in more bytes than a row within the parser's limit
            // takes: the row that starts the chunk is too long, and the
            // chunk does not grow on (its line is known on the calling
            // thread, which places the error).
            if (chunk.size() > kCsvMaxRowRawBytes)
                throw CCsvRowTooLong(m_pass.Source(), 1);
            want = std::min(chunk.size() * 2, kCsvMaxRowRawBytes + 1);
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
    CPipeline pipeline(m_jobs, window, m_pass.Grader(), m_pass.Source(), separator, onRow,
                       readChunk);
    // A row too long for the parser, told by its line in the chunk (the
    // chunk that holds no row end starts with it): its line in the sheet.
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
        if (slot->error)
            placed(slot->error);
        for (PassChunk::BadRow& bad : slot->out.bad)
            bad.line += line - 1;
        line += slot->lines;
        onChunk(slot->out);
        pipeline.GiveBack(slot);
        report();
    }
    if (stopped())
        return false;
    if (control.progress)
        control.progress(bytesRead.load(std::memory_order_relaxed));
    return true;
}
