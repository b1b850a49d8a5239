// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ClassRun.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>

namespace {

std::unique_ptr<CSha256> ChecksumIf(bool wanted) {
    return wanted ? std::make_unique<CSha256>() : nullptr;
}

std::function<void(std::string_view)> FeedOf(CSha256* sha) {
    if (sha == nullptr)
        return {};
    return [sha](std::string_view block) { sha->Add(block); };
}

} // namespace

CClassRun::CClassRun(ClassRunOptions options, const CAhpModel& model)
    : m_options(std::move(options)), m_sha(ChecksumIf(m_options.checksum)),
      m_pass(m_options.path, m_options.standardInput, m_options.sheet, model, FeedOf(m_sha.get())) {
    if (m_options.report)
        m_gatherer.emplace(m_pass.Grader().Header(), model, m_options.stability);
}

void CClassRun::Finish() {
    // The reader has seen the end of the input: the checksum is the whole
    // file's.
    if (m_sha)
        m_sha256 = m_sha->Hex();
    if (m_gatherer)
        m_gatherer->Finish();
}

bool CClassRun::CanRunParallel(unsigned jobs) {
    return jobs > 1 && (m_pass.CsvReader() != nullptr || m_pass.Sheet().ReadsInChunks());
}

namespace {

// What the workers take of each chunk's rows for the report, kept beside
// the chunk until the calling thread has added it, and a stability
// calculator for each worker (each moves the weights of a scratch model of
// its own).
class CTakenRows {
public:
    using Facts = CClassReportGatherer::ChunkFacts;
    explicit CTakenRows(const CClassReportGatherer& gatherer)
        : m_gatherer(gatherer), m_serial(++s_serials) {}

    // On a worker: the facts of `chunk` to add a row to, and its calculator.
    Facts& Of(const PassChunk& chunk, CStabilityCalculator*& calculator) {
        thread_local std::uint64_t serial = 0;
        thread_local const PassChunk* last = nullptr;
        thread_local Facts* facts = nullptr;
        thread_local CStabilityCalculator* mine = nullptr;
        if (serial != m_serial || last != &chunk) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (serial != m_serial) {
                m_calculators.push_back(
                    std::make_unique<CStabilityCalculator>(m_gatherer.MakeCalculator()));
                mine = m_calculators.back().get();
                serial = m_serial;
            }
            last = &chunk;
            facts = &m_facts[&chunk];
        }
        calculator = mine;
        return *facts;
    }

    // On the calling thread, once the chunk is done: its facts, null when
    // none of its rows was taken. Clear them once added (the rows stay
    // where they are until the chunk is filled again).
    Facts* Done(const PassChunk& chunk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_facts.find(&chunk);
        return found == m_facts.end() ? nullptr : &found->second;
    }

private:
    static inline std::atomic<std::uint64_t> s_serials{0};
    const CClassReportGatherer& m_gatherer;
    std::uint64_t m_serial;
    std::mutex m_mutex;
    std::map<const PassChunk*, Facts> m_facts;
    std::vector<std::unique_ptr<CStabilityCalculator>> m_calculators;
};

} // namespace

bool CClassRun::RunParallel(unsigned jobs, const CParallelPass::OnRow& onRow,
                            const CParallelPass::OnChunk& onChunk, std::size_t chunkBytes) {
    if (m_gatherer)
        chunkBytes = std::min(chunkBytes, CParallelPass::kChunkBytes / 16);
    CParallelPass parallel =
        m_pass.CsvReader() != nullptr
            ? CParallelPass(m_pass, SheetByteSource(*m_pass.CsvReader(), m_pass.Source()), jobs,
                            chunkBytes)
            : CParallelPass(m_pass, jobs, chunkBytes);
    bool finished = false;
    if (!m_gatherer) {
        finished = parallel.Run(onRow, onChunk, m_options.control);
    } else {
        // A row's facts for the report are taken on the workers (the
        // stability is most of their cost) and added here in the sheet's
        // order, bad rows with their problem lines, as Run adds them.
        CTakenRows taken(*m_gatherer);
        finished = parallel.Run(
            [&](const CsvRow& row, const RowGrade& grade, PassChunk& chunk) {
                onRow(row, grade, chunk);
                CStabilityCalculator* calculator = nullptr;
                CTakenRows::Facts& facts = taken.Of(chunk, calculator);
                m_gatherer->Take(row, grade, *calculator, facts);
            },
            [&](PassChunk& chunk) {
                m_chunkStability.clear();
                CTakenRows::Facts* facts = taken.Done(chunk);
                if (facts != nullptr) {
                    m_gatherer->Add(*facts, chunk.firstLine - 1);
                    // Kept with the chunk's rows until it is filled again,
                    // after onChunk.
                    if (m_options.stability)
                        for (std::size_t i = 0; i < facts->used; ++i)
                            m_chunkStability.push_back(&facts->graded[i].stability);
                }
                for (const PassChunk::BadRow& row : chunk.bad) {
                    // The report's lines are Chinese, as its page is.
                    m_lines.clear();
                    AppendProblemLines(m_lines, m_pass.Sheet(), row.line, row.grade,
                                       OutputLanguage::Zh);
                    m_gatherer->Stats().AddProblemLines(m_lines);
                }
                onChunk(chunk);
                if (facts != nullptr)
                    facts->Clear();
            },
            m_options.control);
    }
    if (finished)
        Finish();
    return finished;
}

void CClassRun::AddToReport(ReportInput& input) {
    input.classGiven = true;
    input.sources.push_back(
        {"成绩表", m_options.path == "-" ? "标准输入" : m_options.path, Sha256()});
    input.scheme = m_options.sheet.scheme;
    input.fullMarks = m_options.sheet.fullMarks;
    if (m_gatherer) {
        input.stats = &m_gatherer->Stats();
        if (m_options.stability)
            input.stability = &m_gatherer->Stability();
    }
}
