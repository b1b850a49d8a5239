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
    std::size_t m_chunkBytes;
    CClassPass& m_pass;
    ByteSource m_more;
    unsigned m_jobs;
};
