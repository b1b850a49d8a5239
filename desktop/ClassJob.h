// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Grading a class for the class window, off the user-interface thread: one
// pass of the grading core over the score sheet that writes the graded
// sheet (to a temporary file, until the teacher saves it), gathers the
// statistics, keeps the rows the window's tables show and ends with the
// report page. No widget is touched here.
#pragma once

#include "grading/ClassStats.h"
#include "grading/InputError.h"
#include "grading/JudgementsSource.h"
#include "grading/Report.h"
#include "grading/Stability.h"

#include <QPromise>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ClassJobInput {
    std::shared_ptr<const JudgementsSource> judgements; // consistent ones
    std::string sheetPath;
    std::string program;    // the report's program line, "ostrel 1.0"
    std::string tempFolder; // where the graded sheet waits to be saved
    // The window's choices (scheme, full marks); its graded sheet is always
    // in Chinese, as `ostrel-cli grade --language zh` writes it.
    SheetOptions sheet;
    // The threads a CSV sheet is graded on; 0: every core.
    unsigned jobs = 0;
};

// One problem of a bad row, worded for the window.
struct ClassErrorRow {
    std::size_t line = 0;
    std::string column;
    std::string message;
};

// How firm one student's grade is, at the criteria level, as the pass
// computed it for the report: each criterion weight's interval that keeps
// the band, and the smallest move that changes it.
struct ClassStudentStability {
    std::array<WeightInterval, kCriterionCount> intervals{};
    bool hasMargin = false;
    std::uint8_t marginWeight = 0;
    std::uint8_t marginBand = 0;
    double marginDelta = 0;
};

// One graded student: the cells of the sheet's student columns, then the
// total, its band and how firm it is; or one left ungraded on purpose
// (excused), with the reason its cells give.
// Kept small, since a school's export lists up to 200,000 of them: the
// grade's text is made from the total when shown, and an excused student's
// reason lies in the result's list of reasons.
struct ClassStudentRow {
    std::size_t line = 0;
    std::array<std::string, 2> cells;
    double total = 0;
    std::uint8_t band = 0;
    bool excused = false;
    std::uint32_t reason = 0; // excused: its index in ClassJobResult::reasons
    ClassStudentStability stability;
};

// The graded sheet as `ostrel-cli grade` writes it, in a temporary file that
// has no name (it goes when the result goes).
class CGradedSheetFile {
public:
    explicit CGradedSheetFile(int fd) : m_fd(fd) {}
    ~CGradedSheetFile();
    CGradedSheetFile(const CGradedSheetFile&) = delete;
    CGradedSheetFile& operator=(const CGradedSheetFile&) = delete;

    int Fd() const { return m_fd; }
    // Copies the whole sheet to `path` through the atomic output: the name
    // gets all of it or keeps what it held. A CInputError on failure.
    void SaveAs(const std::string& path) const;

private:
    int m_fd;
};

struct ClassJobResult {
    enum class Outcome { Graded, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    std::string failure; // Failed: what went wrong, worded for the window
    // Failed for measures no column is named for: the header read (the
    // closest row to one) and the measures it lacks, for the window to let
    // the teacher pick their columns.
    std::vector<std::string> sheetHeader;
    std::vector<std::size_t> missingMeasures;
    std::size_t headerLine = 0; // that row's number

    ClassStats stats;
    StabilityStats stability;                               // the report's 成绩稳定性
    double mean = 0, median = 0, smallest = 0, largest = 0; // when stats.graded > 0
    TotalsHistogram histogram;

    // The sheet's student columns by their header names (none, one or two).
    std::vector<std::string> studentColumns;
    // The rows the tables show: the first kMaxStudents students (a school's
    // whole export) and the first kMaxErrors problems; the others are only
    // counted.
    static constexpr std::size_t kMaxStudents = 200000;
    static constexpr std::size_t kMaxErrors = ClassStats::kMaxProblemLines;
    std::vector<ClassStudentRow> students; // graded and excused, in sheet order
    std::vector<std::string> reasons;      // why each excused student is: "EX", "缺考"
    std::vector<ClassErrorRow> errors;
    std::size_t errorCount = 0;

    std::unique_ptr<CGradedSheetFile> gradedSheet;
    std::string sheetChecksum; // SHA-256 of the sheet as graded
    std::string reportPage;
};

using ClassJobPromise = QPromise<std::shared_ptr<ClassJobResult>>;

// The whole job: progress as a share of the sheet's size (0..kProgressSteps),
// and a cancel seen by the core between rows. Always adds one result.
inline constexpr int kProgressSteps = 1000;
void RunClassJob(ClassJobPromise& promise, const ClassJobInput& input);

// The graded sheet as an Excel workbook at `path`, as ostrel-cli grade
// writes it for a name ending in .xlsx: the sheet of `input` graded again
// (a workbook is written with seeks, not kept from the pass). False, with
// nothing written, when the sheet no longer has `checksum`; a CInputError
// when the workbook cannot be made.
bool SaveGradedWorkbook(const ClassJobInput& input, const std::string& checksum,
                        const std::string& path);
