// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A class graded once, as every front grades it: the sheet opened and its
// header read, then every row graded and handed to the front's sink with a
// bad row's problem lines, while the statistics and each student's
// stability are gathered for the report and the bytes read are checksummed.
// The command line's grade, stability and report and the class window all
// run a class through this.
#pragma once

#include "grading/ClassReport.h"
#include "grading/ClassStats.h"
#include "grading/Grader.h"
#include "grading/ParallelPass.h"
#include "grading/Report.h"
#include "grading/Sha256.h"
#include "grading/SheetOptions.h"
#include "grading/Stability.h"

#include "engine/AhpModel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How a class is run. New settings go here, with the default that keeps
// what the run did before them.
struct ClassRunOptions {
    std::string path = "-"; // the sheet; "-" is `standardInput`
    int standardInput = -1;
    SheetOptions sheet; // how the sheet is read
    // Gather the statistics for the report (Stats()), and with `stability`
    // each student's stability at the criteria level too (Stability()).
    bool report = false;
    bool stability = true;
    // The SHA-256 of every byte read (Sha256()).
    bool checksum = false;
    // Progress in bytes read, and a stop looked at between rows.
    ClassPassControl control;
};

class CClassRun {
public:
    // Opens the sheet and reads its header, as CClassPass does: a sheet that
    // cannot be read or lacks a measure column is a CInputError. `model`
    // holds the weights and must outlive the run.
    CClassRun(ClassRunOptions options, const CAhpModel& model);
    CClassRun(const CClassRun&) = delete;
    CClassRun& operator=(const CClassRun&) = delete;

    const ClassRunOptions& Options() const { return m_options; }
    CClassPass& Pass() { return m_pass; }
    const CClassGrader& Grader() const { return m_pass.Grader(); }
    const CSheetReader& Sheet() const { return m_pass.Sheet(); }
    const std::string& Source() const { return m_pass.Source(); }
    std::string_view LineEnd() const { return m_pass.LineEnd(); }

    // Grades every row to the end of the sheet and calls
    // sink(row, grade, problemLines) for each, graded or bad; problemLines
    // is a bad row's text as AppendProblemLines gives it in the sheet
    // options' language, empty for the others. False when the options' stop ended it first (the
    // figures are then of part of the sheet).
    template <class Sink> bool Run(Sink&& sink);

    // A CSV sheet may be graded on `jobs` threads (more than one) instead:
    // the same rows in the same order, through CParallelPass's two calls,
    // and the same figures gathered for the report and the same checksum.
    bool CanRunParallel(unsigned jobs);
    // `chunkBytes` as CParallelPass takes it: a front that writes much more
    // per row than the row holds cuts smaller chunks, so that the chunks in
    // flight stay small.
    bool RunParallel(unsigned jobs, const CParallelPass::OnRow& onRow,
                     const CParallelPass::OnChunk& onChunk,
                     std::size_t chunkBytes = CParallelPass::kChunkBytes);

    // What Run gathered, once it has returned true.
    ClassStats& Stats() { return m_gatherer->Stats(); }
    StabilityStats& Stability() { return m_gatherer->Stability(); }
    // Within the sink, the stability of the graded row it was given (with
    // `report` and `stability`).
    const RowStability& LastRowStability() const { return m_gatherer->LastRowStability(); }
    // Within RunParallel's onChunk (with `report` and `stability`): the
    // stability of each graded row of the chunk, in the chunk's order.
    const std::vector<const RowStability*>& ChunkStability() const { return m_chunkStability; }
    // The checksum of the whole sheet; empty without `checksum`.
    const std::string& Sha256() const { return m_sha256; }

    // Adds the class to a report of its judgements (ReportInputOf): the
    // sheet with its checksum among the sources, the statistics and, when
    // gathered, the stability. The input points into this run.
    void AddToReport(ReportInput& input);

private:
    void Finish();

    ClassRunOptions m_options;
    std::unique_ptr<CSha256> m_sha; // before the pass, which feeds it
    CClassPass m_pass;
    std::optional<CClassReportGatherer> m_gatherer;
    std::string m_lines;
    std::string m_pageLines;
    std::vector<const RowStability*> m_chunkStability;
    std::string m_sha256;
};

// (RunParallel keeps what its workers take for the report beside the
// chunks, in ClassRun.cpp.)

template <class Sink> bool CClassRun::Run(Sink&& sink) {
    const bool finished = m_pass.Run(
        [&](const CsvRow& row, const RowGrade& grade) {
            if (!grade.Bad()) {
                if (m_gatherer)
                    m_gatherer->Add(row, grade);
                sink(row, grade, std::string_view());
                return;
            }
            // The front's lines in its language; the report's are Chinese,
            // as its page is.
            const OutputLanguage language = m_options.sheet.language;
            m_lines.clear();
            AppendProblemLines(m_lines, m_pass.Sheet(), row, grade, language);
            if (m_gatherer && language != OutputLanguage::Zh) {
                m_pageLines.clear();
                AppendProblemLines(m_pageLines, m_pass.Sheet(), row, grade, OutputLanguage::Zh);
                m_gatherer->Add(row, grade, m_pageLines);
            } else if (m_gatherer) {
                m_gatherer->Add(row, grade, m_lines);
            }
            sink(row, grade, std::string_view(m_lines));
        },
        m_options.control);
    if (finished)
        Finish();
    return finished;
}
