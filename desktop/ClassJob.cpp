// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassJob.h"

#include "grading/Messages.h"

#include "grading/ClassReport.h"
#include "grading/Csv.h"
#include "grading/Echo.h"
#include "grading/GradedSheet.h"
#include "grading/Grader.h"
#include "grading/Input.h"
#include "grading/Output.h"
#include "grading/Sha256.h"
#include "grading/StudentColumns.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file with no name in `folder`, for the graded sheet: it is gone when its
// descriptor is closed, whatever ends the program.
int NamelessTempFile(const std::string& folder) {
    std::string name = folder + "/.ostrel-graded-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw CInputError(
            EchoText(folder) + ": cannot create a file beside it: " + ErrorText(errno),
            InputErrorKind::CannotCreate, {.file = EchoText(folder), .systemError = errno});
    ::unlink(name.c_str());
    return fd;
}

} // namespace

CGradedSheetFile::~CGradedSheetFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void CGradedSheetFile::SaveAs(const std::string& path) const {
    COutputFile file(path);
    std::array<char, 1 << 16> block;
    off_t at = 0;
    int error = 0;
    while (error == 0) {
        const ssize_t got = ::pread(m_fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            file.Abandon();
            throw CannotRead("graded sheet", code);
        }
        if (got == 0)
            break;
        error = WriteAll(file.Fd(), std::string_view(block.data(), static_cast<std::size_t>(got)));
        at += got;
    }
    file.Commit(error);
}

std::shared_ptr<ClassJudgements> JudgementsFromFile(const std::string& path) {
    const std::string text = ReadWholeInput(path, -1, kJudgementsMaxBytes);
    auto result = std::make_shared<ClassJudgements>();
    result->judgements = ParseJudgements(text, InputName(path));
    result->evaluation = Evaluate(result->judgements);
    CSha256 sha;
    sha.Add(text);
    result->source = {"判断文件", path, sha.Hex()};
    return result;
}

std::shared_ptr<ClassJudgements> JudgementsFromPages(const CAhpModel& model) {
    auto result = std::make_shared<ClassJudgements>();
    CAhpModel pages = model;
    for (std::size_t i = 0; i < kNodes.size(); ++i) {
        const NodeArrays arrays = NodeArraysOf(pages, kNodes[i].node);
        std::vector<double>& upper = result->judgements.upper[i];
        for (int r = 0; r < arrays.order; ++r)
            for (int c = r + 1; c < arrays.order; ++c)
                upper.push_back(arrays.matrix[r * arrays.order + c]);
    }
    result->evaluation = Evaluate(result->judgements);
    result->source = {"判断", "页面输入", ""};
    return result;
}

void RunClassJob(ClassJobPromise& promise, const ClassJobInput& input) {
    auto result = std::make_shared<ClassJobResult>();
    promise.setProgressRange(0, kProgressSteps);
    promise.setProgressValue(0);
    std::atomic<bool> stop{false};
    try {
        const ClassJudgements& judgements = *input.judgements;
        struct stat st {};
        const std::uint64_t size = ::stat(input.sheetPath.c_str(), &st) == 0 && st.st_size > 0
                                       ? static_cast<std::uint64_t>(st.st_size)
                                       : 0;
        CSha256 sha;
        // The sheet as ostrel-cli grade reads it by default: CSV in any of
        // its encodings and separators, or a workbook.
        const SheetOptions options;
        CClassPass pass(input.sheetPath, -1, options, judgements.evaluation.model,
                        [&sha](std::string_view block) { sha.Add(block); });

        result->gradedSheet =
            std::make_unique<CGradedSheetFile>(NamelessTempFile(input.tempFolder));
        CBufferedOutput out(result->gradedSheet->Fd(), nullptr);
        CGradedSheetWriter writer(out, pass.Grader(), pass.LineEnd(),
                                  GradedSheetWantsBom(options.bom, pass.Sheet()));
        writer.Header();

        const StudentColumns found = FindStudentColumns(pass.Grader().Header());
        std::vector<std::size_t> studentColumns;
        for (const std::optional<std::size_t> column : {found.id, found.name})
            if (column) {
                studentColumns.push_back(*column);
                result->studentColumns.push_back(pass.Grader().Header()[*column]);
            }

        CClassReportGatherer gatherer(pass.Grader().Header(), judgements.evaluation.model);
        std::string lines;
        CClassPass::Control control;
        control.stop = &stop;
        control.progress = [&](std::uint64_t bytes) {
            if (promise.isCanceled())
                stop.store(true, std::memory_order_relaxed);
            const std::uint64_t done = size == 0 ? kProgressSteps : bytes * kProgressSteps / size;
            promise.setProgressValue(
                static_cast<int>(std::min<std::uint64_t>(done, kProgressSteps)));
        };
        const bool finished = pass.Run(
            [&](const CsvRow& row, const RowGrade& grade) {
                writer.Row(row, grade);
                if (!grade.Bad()) {
                    gatherer.Add(row, grade);
                    if (grade.graded && result->students.size() < ClassJobResult::kMaxStudents) {
                        ClassStudentRow& student = result->students.emplace_back();
                        student.line = row.line;
                        for (std::size_t k = 0; k < studentColumns.size(); ++k)
                            if (studentColumns[k] < row.fields.size())
                                student.cells[k] = row.fields[studentColumns[k]];
                        student.total = grade.total;
                        student.band = grade.band;
                    }
                    return;
                }
                lines.clear();
                AppendProblemLines(lines, pass.Sheet(), row, grade);
                gatherer.Add(row, grade, lines);
                for (const RowProblem& problem : grade.details) {
                    ++result->errorCount;
                    if (result->errors.size() < ClassJobResult::kMaxErrors)
                        result->errors.push_back(
                            {row.line, problem.column, RowProblemMessage(problem)});
                }
            },
            control);
        if (!finished) {
            // Nothing of a cancelled pass is kept: the graded sheet's file
            // has no name and goes with its descriptor.
            auto cancelled = std::make_shared<ClassJobResult>();
            cancelled->outcome = ClassJobResult::Outcome::Cancelled;
            promise.addResult(std::move(cancelled));
            return;
        }
        if (!out.Flush())
            throw CInputError("graded sheet: cannot write: " + ErrorText(out.Error()),
                              InputErrorKind::CannotWrite,
                              {.file = input.tempFolder, .systemError = out.Error()});

        gatherer.Finish();
        result->stats = std::move(gatherer.Stats());
        result->stability = std::move(gatherer.Stability());
        ClassStats& stats = result->stats;
        if (stats.graded > 0) {
            result->mean = stats.Mean();
            result->smallest = stats.Smallest();
            result->largest = stats.Largest();
            result->median = stats.Median();
            result->histogram = HistogramOfTotals(stats.totals, result->largest);
        }
        ReportInput report;
        report.program = input.program;
        report.judgements = &judgements.judgements;
        report.evaluation = &judgements.evaluation;
        report.sources = {judgements.source, {"成绩表", input.sheetPath, sha.Hex()}};
        report.classGiven = true;
        report.stats = &stats;
        report.stability = &result->stability;
        result->reportPage = BuildReportPage(report);
        result->outcome = ClassJobResult::Outcome::Graded;
    } catch (const CInputError& error) {
        result = std::make_shared<ClassJobResult>();
        result->failure = InputErrorMessage(error);
    } catch (const std::bad_alloc&) {
        result = std::make_shared<ClassJobResult>();
        result->failure = "内存不足，无法评分。";
    } catch (const std::exception&) {
        // Nothing else is expected of the core; whatever it is, the window
        // says grading failed rather than take the worker's exception.
        result = std::make_shared<ClassJobResult>();
        result->failure = "评分时出现意外错误。";
    }
    promise.setProgressValue(kProgressSteps);
    promise.addResult(std::move(result));
}
