// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "grading/ClassRun.h"

#include <functional>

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
    return jobs > 1 && !m_options.report && !m_options.checksum && m_pass.CsvReader() != nullptr;
}

bool CClassRun::RunParallel(unsigned jobs, const CParallelPass::OnRow& onRow,
                            const CParallelPass::OnChunk& onChunk, std::size_t chunkBytes) {
    CParallelPass parallel(m_pass, SheetByteSource(*m_pass.CsvReader(), m_pass.Source()), jobs,
                           chunkBytes);
    return parallel.Run(onRow, onChunk, m_options.control);
}

void CClassRun::AddToReport(ReportInput& input) {
    input.classGiven = true;
    input.sources.push_back(
        {"成绩表", m_options.path == "-" ? "标准输入" : m_options.path, Sha256()});
    if (m_gatherer) {
        input.stats = &m_gatherer->Stats();
        if (m_options.stability)
            input.stability = &m_gatherer->Stability();
    }
}
