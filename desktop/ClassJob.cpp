// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ClassJob.h"

#include "grading/Messages.h"

#include "grading/ClassRun.h"
#include "grading/Echo.h"
#include "grading/GradedSheet.h"
#include "grading/GradedWorkbook.h"
#include "grading/Input.h"
#include "grading/MeasureColumns.h"
#include "grading/Output.h"
#include "grading/ParallelPass.h"
#include "grading/StudentColumns.h"

#include <algorithm>
#include <any>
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
    const int fd = MakeNamelessFile(folder, ".ostrel-graded-");
    if (fd < 0)
        throw CInputError(
            EchoText(folder) + ": cannot create a file beside it: " + ErrorText(errno),
            InputErrorKind::CannotCreate, {.file = EchoText(folder), .systemError = errno});
    return fd;
}

// A graded or excused row as the tables show it, but for how firm its
// grade is: the cells of the student `columns`, the total and the grade, or
// the reasons of an excused one.
ClassStudentRow StudentOf(const CsvRow& row, const RowGrade& grade,
                          const std::vector<std::size_t>& columns) {
    ClassStudentRow student;
    student.line = row.line;
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (columns[k] < row.fields.size())
            student.cells[k] = row.fields[columns[k]];
    student.total = grade.total;
    student.band = static_cast<std::uint8_t>(grade.band);
    student.excused = grade.excused;
    return student;
}

// Why an excused student is: the markers of its cells, "EX", "缺考".
std::string ExcuseOf(const RowGrade& grade) {
    std::string reason;
    for (const RowProblem& problem : grade.details)
        reason += (reason.empty() ? "" : "、") + problem.value;
    return reason;
}

// A student listed, an excused one with its reason beside the others'.
void List(ClassJobResult& result, ClassStudentRow student, std::string reason) {
    if (student.excused) {
        student.reason = static_cast<std::uint32_t>(result.reasons.size());
        result.reasons.push_back(std::move(reason));
    }
    result.students.push_back(std::move(student));
}

void KeepStability(const RowStability& firm, ClassStudentStability& kept) {
    for (std::size_t k = 0; k < kept.intervals.size(); ++k)
        kept.intervals[k] = firm.intervals[k];
    kept.hasMargin = firm.hasMargin;
    kept.marginWeight = static_cast<std::uint8_t>(firm.marginWeight);
    kept.marginBand = static_cast<std::uint8_t>(firm.marginBand);
    kept.marginDelta = firm.marginDelta;
}

// A bad row's problems, counted and the first ones kept for the table.
void AddErrors(ClassJobResult& result, std::size_t line, const RowGrade& grade) {
    for (const RowProblem& problem : grade.details) {
        ++result.errorCount;
        if (result.errors.size() < ClassJobResult::kMaxErrors)
            result.errors.push_back({line, problem.column, RowProblemMessage(problem)});
    }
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

bool SaveGradedWorkbook(const ClassJobInput& input, const std::string& checksum,
                        const std::string& path) {
    // The sheet read with the options it was graded with, written in
    // Chinese as the CSV the window saves is.
    ClassRunOptions options;
    options.path = input.sheetPath;
    options.sheet = input.sheet;
    options.sheet.language = OutputLanguage::Zh;
    options.checksum = true;
    CClassRun run(std::move(options), input.judgements->evaluation.model);
    COutputFile file(path);
    {
        CGradedWorkbookWriter book(file.WritePath(), PathText(path), run.Grader(),
                                   run.Sheet().IsWorkbook());
        book.SetLanguage(run.Options().sheet.language);
        book.Header();
        run.Run([&book](const CsvRow& row, const RowGrade& grade, std::string_view) {
            book.Row(row, grade);
        });
        book.Close();
    }
    // The sheet read again must be the one the window shows the grades of.
    if (run.Sha256() != checksum) {
        file.Abandon();
        return false;
    }
    file.Commit(0);
    return true;
}

void RunClassJob(ClassJobPromise& promise, const ClassJobInput& input) {
    auto result = std::make_shared<ClassJobResult>();
    promise.setProgressRange(0, kProgressSteps);
    promise.setProgressValue(0);
    std::atomic<bool> stop{false};
    try {
        const JudgementsSource& judgements = *input.judgements;
        struct stat st {};
        const std::uint64_t size = ::stat(input.sheetPath.c_str(), &st) == 0 && st.st_size > 0
                                       ? static_cast<std::uint64_t>(st.st_size)
                                       : 0;
        // The sheet as ostrel-cli grade reads it by default: CSV in any of
        // its encodings and separators, or a workbook.
        ClassRunOptions options;
        options.path = input.sheetPath;
        options.sheet = input.sheet;
        options.sheet.language = OutputLanguage::Zh;
        options.report = true;
        options.checksum = true;
        options.control.stop = &stop;
        options.control.progress = [&](std::uint64_t bytes) {
            if (promise.isCanceled())
                stop.store(true, std::memory_order_relaxed);
            const std::uint64_t done = size == 0 ? kProgressSteps : bytes * kProgressSteps / size;
            promise.setProgressValue(
                static_cast<int>(std::min<std::uint64_t>(done, kProgressSteps)));
        };
        CClassRun run(std::move(options), judgements.evaluation.model);

        result->gradedSheet =
            std::make_unique<CGradedSheetFile>(NamelessTempFile(input.tempFolder));
        CBufferedOutput out(result->gradedSheet->Fd(), nullptr);
        CGradedSheetWriter writer(out, run.Grader(), run.LineEnd(),
                                  GradedSheetWantsBom(run.Options().sheet.bom, run.Sheet()),
                                  OutputLanguage::Zh);
        writer.Header();

        const std::vector<std::string>& header = run.Grader().Header();
        const StudentColumns found = FindStudentColumns(header);
        std::vector<std::size_t> studentColumns;
        for (const std::optional<std::size_t> column : {found.id, found.name})
            if (column) {
                studentColumns.push_back(*column);
                result->studentColumns.push_back(header[*column]);
            }

        // A CSV or .xlsx sheet on every core, another workbook on this
        // thread: the same graded sheet, rows and figures.
        // At most six workers: each costs the window about 0.7 MiB of its
        // own allocations on top of the 200,000 students it may list, and
        // six grade a class as fast as ostrel-cli on every core does.
        const unsigned jobs = input.jobs == 0 ? std::min(AvailableCores(), 6u) : input.jobs;
        bool finished = false;
        if (!run.CanRunParallel(jobs)) {
            finished = run.Run([&](const CsvRow& row, const RowGrade& grade, std::string_view) {
                writer.Row(row, grade);
                if (grade.Bad()) {
                    AddErrors(*result, row.line, grade);
                    return;
                }
                if ((grade.graded || grade.excused) &&
                    result->students.size() < ClassJobResult::kMaxStudents) {
                    ClassStudentRow student = StudentOf(row, grade, studentColumns);
                    // An excused student has no total, so nothing to be firm about.
                    if (grade.graded)
                        KeepStability(run.LastRowStability(), student.stability);
                    List(*result, std::move(student), grade.excused ? ExcuseOf(grade) : "");
                }
            });
        } else {
            // Each worker writes its chunk's rows of the graded sheet and
            // keeps its students beside them; here they are taken in the
            // sheet's order, with the firmness the report computed.
            struct Kept {
                ClassStudentRow student;
                std::string reason;
            };
            using Students = std::vector<Kept>;
            std::atomic<bool> full{false};
            finished = run.RunParallel(
                jobs,
                [&](const CsvRow& row, const RowGrade& grade, PassChunk& chunk) {
                    writer.AppendRow(chunk.text, row, grade);
                    if (grade.Bad() || !(grade.graded || grade.excused) ||
                        full.load(std::memory_order_relaxed))
                        return;
                    if (!chunk.extra.has_value())
                        chunk.extra.emplace<Students>();
                    std::any_cast<Students&>(chunk.extra)
                        .push_back({StudentOf(row, grade, studentColumns),
                                    grade.excused ? ExcuseOf(grade) : std::string()});
                },
                [&](PassChunk& chunk) {
                    out.Write(chunk.text);
                    for (const PassChunk::BadRow& bad : chunk.bad)
                        AddErrors(*result, bad.line, bad.grade);
                    Students* students = std::any_cast<Students>(&chunk.extra);
                    if (students == nullptr)
                        return;
                    const std::vector<const RowStability*>& firm = run.ChunkStability();
                    std::size_t graded = 0;
                    for (Kept& kept : *students) {
                        if (result->students.size() >= ClassJobResult::kMaxStudents)
                            break;
                        ClassStudentRow& student = kept.student;
                        student.line += chunk.firstLine - 1;
                        if (!student.excused && graded < firm.size())
                            KeepStability(*firm[graded++], student.stability);
                        List(*result, std::move(student), std::move(kept.reason));
                    }
                    students->clear();
                    if (result->students.size() >= ClassJobResult::kMaxStudents)
                        full.store(true, std::memory_order_relaxed);
                });
        }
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

        result->stats = std::move(run.Stats());
        result->stability = std::move(run.Stability());
        ClassStats& stats = result->stats;
        if (stats.graded > 0) {
            result->mean = stats.Mean();
            result->smallest = stats.Smallest();
            result->largest = stats.Largest();
            result->median = stats.Median();
            result->histogram = HistogramOfTotals(stats.totals, result->largest);
        }
        result->sheetChecksum = run.Sha256();
        ReportInput report = ReportInputOf(judgements, input.program);
        run.AddToReport(report);
        // The figures have moved into the result, which the page is made from.
        report.stats = &stats;
        report.stability = &result->stability;
        result->reportPage = BuildReportPage(report);
        result->outcome = ClassJobResult::Outcome::Graded;
    } catch (const CMeasureColumnsError& error) {
        result = std::make_shared<ClassJobResult>();
        result->failure = InputErrorMessage(error);
        result->sheetHeader = error.Header();
        result->missingMeasures = error.Found().missing;
        result->headerLine = error.Details().line;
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
