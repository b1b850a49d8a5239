// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A score sheet graded on several threads. A reader thread reads the sheet
// and cuts it into chunks at row ends; workers parse and grade the chunks at
// the same time; the calling thread takes the chunks back in the order of
// the sheet. Whatever a front makes of the rows comes out as it
// would from one CClassPass::Run: rows in order, bad rows in order, with
// their lines. Only a fixed number of chunks is in flight at a time, so
// memory does not grow with the sheet, and a pipe is read as it comes.
#pragma once

#include "grading/Csv.h"
#include "grading/Grader.h"

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where the rest of a sheet comes from, as its bytes are in the file
// (whatever its encoding): fills up to `room` bytes at `into` and returns how
// many, 0 at the end. A read error is a CInputError. Called on the pass's
// reader thread, one call at a time.
using ByteSource = std::function<std::size_t(char* into, std::size_t room)>;

// The bytes of `fd` (not closed here) as they are read; `onBlock` sees each
// block read. `source` names the file in a read error.
ByteSource FdByteSource(int fd, std::string source,
                        std::function<void(std::string_view)> onBlock = {});

// The rest of the file a CSV sheet's reader reads, after the bytes its
// decoder has read already (which CParallelPass takes over from it); its
// observer of the blocks read sees them too. `source` names the file in a
// read error. The reader must outlive the source.
ByteSource SheetByteSource(CCsvReader& reader, std::string source);

// The number of threads to grade with when none is asked for: the cores this
// process may run on.
unsigned AvailableCores();

// What a worker found of a chunk of whole rows of a sheet that is not text
// (a workbook's sheet part), read on its own.
struct RowChunkFacts {
    // False when the chunk cannot be read apart from what comes before it
    // (a row end in a comment, a damaged part): nothing of it was handed
    // on, and the sheet's own reader reads on from the chunk's start.
    bool alone = true;
    std::size_t rows = 0; // the rows handed on
    // For the sheet's CRowChunks::Follow: the chunk's line ends, and the
    // number and line of its first row.
    std::size_t lines = 0;
    bool anyRow = false;
    bool relative = false; // that row's number and the next ones count from 0
    std::size_t firstRow = 0;
    std::size_t firstRowLine = 0;
    std::size_t lastRow = 0;
};

// One worker's reader of chunks.
class CRowChunkParser {
public:
    virtual ~CRowChunkParser() = default;
    // Reads the rows of `chunk` (`last`: the sheet ends with it) and, only
    // when all of them are read, hands each to onRow in order, numbered as
    // far as the chunk alone tells.
    virtual RowChunkFacts Parse(std::string_view chunk, bool last,
                                const std::function<void(const CsvRow& row)>& onRow) = 0;
};

// The rest of a sheet after its header, as chunks of whole rows that
// workers read each on their own.
class CRowChunks {
public:
    virtual ~CRowChunks() = default;
    // The sheet's bytes after the header, as a ByteSource gives them (on the
    // pass's reader thread).
    virtual std::size_t Read(char* into, std::size_t room) = 0;
    // Where `bytes` may be cut: after the last row end in them; 0 for none.
    virtual std::size_t LastRowEnd(std::string_view bytes) const = 0;
    // The bytes of the file read so far, from any thread.
    virtual std::uint64_t BytesRead() const = 0;
    // A reader of chunks for one worker.
    virtual std::unique_ptr<CRowChunkParser> Parser() const = 0;
    // On the calling thread, with each chunk read alone in the order of the
    // sheet: what to add to the lines of its rows to make them the sheet's.
    // A chunk whose rows cannot follow those before it is the error one
    // reader gives there.
    virtual std::size_t Follow(const RowChunkFacts& facts) = 0;
};

// What a worker made of one chunk of rows, for the calling thread.
struct PassChunk {
    struct BadRow {
        std::size_t line = 0; // where the row starts in the sheet, from 1
        RowGrade grade;
    };
    std::string text;            // e.g. the chunk's rows of the graded sheet
    std::vector<double> numbers; // e.g. figures of each graded row
    std::vector<BadRow> bad;     // every bad row of the chunk, in order
    // Where a row's line in the sheet goes into `text`, for a front whose
    // text names lines: a worker knows only the line in its chunk, the
    // calling thread gets the sheet's (AppendWithLines writes them in).
    struct LineAt {
        std::size_t at = 0; // the offset in `text` the number goes before
        std::size_t line = 0;
    };
    std::vector<LineAt> lines;
    // The sheet's line of the chunk's first line, for OnChunk.
    std::size_t firstLine = 1;
    // Whatever else a front keeps of each row, of its own type, made by the
    // worker that first needs it. It stays as it is when the chunk is filled
    // again: OnChunk empties it (and so keeps its memory for the next).
    std::any extra;
};

// `chunk.text` with the line of each of its LineAt written in at its place.
void AppendWithLines(std::string& out, const PassChunk& chunk);

class CParallelPass {
public:
    // Takes over the sheet that `pass` has read the header of: the bytes its
    // reader holds and those its decoder has read, then those of `more`.
    // The reader thread only reads and cuts the bytes; each worker decodes
    // (or checks, for UTF-8) its own chunk, and a byte that is not of the
    // encoding is the error one thread gives, on its line, after the rows
    // before it. `jobs` workers (at least 1); chunks cut at `chunkBytes`
    // (tests cut them small). `pass` must outlive this.
    CParallelPass(CClassPass& pass, ByteSource more, unsigned jobs,
                  std::size_t chunkBytes = kChunkBytes);
    // Takes over a sheet whose reader cuts it into chunks of rows
    // (CSheetReader::RowChunks); where it cannot, or a chunk cannot be read
    // on its own, its reader reads on, on the calling thread, and gives the
    // same rows and the same error.
    CParallelPass(CClassPass& pass, unsigned jobs, std::size_t chunkBytes = kChunkBytes);

    // Called on a worker with each row of its chunk, graded or bad, in the
    // chunk's order, to add what the front needs to `chunk`.
    using OnRow = std::function<void(const CsvRow& row, const RowGrade& grade, PassChunk& chunk)>;
    // Called on the calling thread with each chunk, in the order of the
    // sheet; the lines of its bad rows are the sheet's.
    using OnChunk = std::function<void(PassChunk& chunk)>;

    // Grades the rest of the sheet. `control` as CClassPass::Run has it:
    // progress from the calling thread, `stop` looked at between chunks and
    // every few milliseconds while waiting for one (a reader blocked on a
    // pipe that gives nothing is waited for). False when stopped first. An
    // exception of a worker, or of the source after the chunks read before
    // it, comes out here once every thread has ended.
    bool Run(const OnRow& onRow, const OnChunk& onChunk, const CClassPass::Control& control = {});

    // The size a chunk is cut at; a row longer than that makes its chunk
    // longer.
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 18;

private:
    bool RunChunks(const OnRow& onRow, const OnChunk& onChunk, const CClassPass::Control& control);

    std::size_t m_chunkBytes;
    CClassPass& m_pass;
    ByteSource m_more;
    unsigned m_jobs;
};
