// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window driven as a teacher drives it, on the offscreen
// platform: its buttons clicked, its choosers answered, its boxes read; and
// what it writes held against what ostrel-cli writes for the same files.
#include "desktop/ClassWindow.h"
#include "grading/Messages.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "grading/Judgements.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

const QString kExamples = QStringLiteral(OSTREL_EXAMPLES);
const QString kCliData = QStringLiteral(OSTREL_CLI_DATA);

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// ostrel-cli run to its end; its exit status.
int RunCli(const QStringList& arguments) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(OSTREL_CLI_PATH), arguments);
    if (!cli.waitForFinished(120000))
        return -1;
    return cli.exitCode();
}

// The report without its sources (program line, input paths, checksums):
// what must be the same whichever front wrote it.
QByteArray WithoutSources(QByteArray page) {
    const int from = page.indexOf("<section class=\"sources\">");
    const int to = page.indexOf("</section>", from);
    if (from >= 0 && to > from)
        page.remove(from, to - from);
    return page;
}

QPushButton* Button(QWidget& window, const char* accessibleName) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->accessibleName() == QString::fromUtf8(accessibleName))
            return button;
    return nullptr;
}

QLabel* Label(QWidget& window, const char* accessibleName) {
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->accessibleName() == QString::fromUtf8(accessibleName))
            return label;
    return nullptr;
}

QTableView* Table(QWidget& window, const char* accessibleName) {
    for (QTableView* table : window.findChildren<QTableView*>())
        if (table->accessibleName() == QString::fromUtf8(accessibleName))
            return table;
    return nullptr;
}

QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

// The next message box, answered with its OK button; its title and text.
struct BoxSeen {
    QString title;
    QString text;
    int count = 0;
};
void AnswerBoxes(BoxSeen& seen) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        ++seen.count;
        box->accept();
        timer->deleteLater();
    });
    timer->start(10);
}

// Root writes into any folder: the tests of an unwritable folder take the
// rights of nobody while they write.
class CAsNobody {
public:
    CAsNobody() {
        if (geteuid() == 0)
            m_switched = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~CAsNobody() {
        // Back to root, user first: only root may change the group again.
        if (m_switched && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("could not take the rights of root back");
    }

private:
    bool m_switched = false;
};

// A class of `rows` students, every fifth row with a bad score.
QByteArray LargeClass(int rows) {
    QByteArray data = "学号,姓名";
    for (const char* label : kMeasureLabels)
        data += QByteArray(",") + label;
    data += '\n';
    data.reserve(rows * 60);
    for (int r = 0; r < rows; ++r) {
        data += QByteArray::number(20260000 + r) + ",学生";
        for (int m = 0; m < kMeasureCount; ++m)
            data += ',' + QByteArray::number((r + m) % 11);
        if (r % 5 == 4)
            data += ",x";
        data += '\n';
    }
    return data;
}

} // namespace

class ClassWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_judgements = kExamples + "/judgements.json";

    QString Temp(const QString& name) const { return m_dir.filePath(name); }

    // A window whose choosers answer from `answers`, by role, in turn.
    struct Chosen {
        QString judgements, sheet, graded, report;
    };
    void Answer(CClassWindow& window, const Chosen& chosen) {
        window.SetFileChooser([chosen](CClassWindow::FileRole role, const QString&) {
            switch (role) {
            case CClassWindow::FileRole::Judgements:
                return chosen.judgements;
            case CClassWindow::FileRole::Sheet:
                return chosen.sheet;
            case CClassWindow::FileRole::GradedSheet:
                return chosen.graded;
            case CClassWindow::FileRole::Report:
                return chosen.report;
            }
            return QString();
        });
    }

    // 评分 clicked and its end waited for.
    void Grade(CClassWindow& window) {
        QSignalSpy ended(&window, &CClassWindow::gradingEnded);
        QPushButton* grade = Button(window, "评分");
        QVERIFY(grade && grade->isEnabled());
        QTest::mouseClick(grade, Qt::LeftButton);
        QVERIFY(ended.wait(120000));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The graded sheet waits in the temporary folder; it must leave
        // nothing there.
        qputenv("TMPDIR", m_dir.filePath("tmp").toUtf8());
        QVERIFY(QDir().mkpath(m_dir.filePath("tmp")));
        ::chmod(m_dir.path().toUtf8().constData(), 0755);
        ::chmod(m_dir.filePath("tmp").toUtf8().constData(), 0777);
    }

    // The judgements file and the sheet chosen through the buttons, graded;
    // the graded sheet is ostrel-cli grade's to the byte and the report
    // ostrel-cli report's but for its sources.
    void goodClass() {
        CClassWindow window(nullptr);
        const QString sheet = kExamples + "/class.csv";
        Answer(window, {m_judgements, sheet, Temp("good.graded.csv"), Temp("good.report.html")});
        window.show();
        QVERIFY(!Button(window, "评分")->isEnabled());
        QTest::mouseClick(Button(window, "打开判断文件"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "选择成绩表"), Qt::LeftButton);
        Grade(window);

        const auto result = window.Result();
        QVERIFY(result);
        QCOMPARE(result->stats.bad, std::size_t(0));
        QVERIFY(result->stats.graded > 0);
        QTableView* students = Table(window, "学生");
        QCOMPARE(students->model()->rowCount(), int(result->stats.graded));
        QCOMPARE(students->model()->headerData(0, Qt::Horizontal).toString(),
                 QString::fromUtf8("学号"));
        QCOMPARE(students->model()->headerData(1, Qt::Horizontal).toString(),
                 QString::fromUtf8("姓名"));
        QCOMPARE(Cell(students, 0, 0), QString("20260001"));
        QCOMPARE(Cell(students, 0, 1), QString::fromUtf8("王芳"));
        QVERIFY(Cell(students, 0, 3).contains(QString::fromUtf8("（")));
        // Sorting by the total puts the smallest first, by its number.
        students->sortByColumn(2, Qt::AscendingOrder);
        for (int r = 1; r < students->model()->rowCount(); ++r)
            QVERIFY(Cell(students, r - 1, 2).toDouble() <= Cell(students, r, 2).toDouble());
        QVERIFY(Label(window, "统计")->text().contains(QString::fromUtf8("平均分")));

        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--output", Temp("good.cli.csv"),
                         sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("good.graded.csv")), ReadAll(Temp("good.cli.csv")));

        QTest::mouseClick(Button(window, "生成报告"), Qt::LeftButton);
        QCOMPARE(RunCli({"report", "--judgements", m_judgements, "--scores", sheet, "--output",
                         Temp("good.cli.html")}),
                 0);
        const QByteArray page = ReadAll(Temp("good.report.html"));
        QVERIFY(page.contains("班级成绩"));
        QCOMPARE(WithoutSources(page), WithoutSources(ReadAll(Temp("good.cli.html"))));
        QVERIFY(page.contains("ostrel 1.0"));
        QVERIFY(page.contains("SHA-256"));
        QCOMPARE(QDir(m_dir.filePath("tmp"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                     .size(),
                 0);
    }

    // Bad rows are kept in the graded sheet with their English error, as
    // the command line writes them, and listed in Chinese in the window.
    void badRows() {
        CClassWindow window(nullptr);
        const QString sheet = kCliData + "/class-shapes.csv";
        Answer(window, {m_judgements, sheet, Temp("shapes.graded.csv"), {}});
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(sheet);
        Grade(window);
        const auto result = window.Result();
        QVERIFY(result && result->stats.bad > 0);
        QTableView* errors = Table(window, "有误的行");
        QCOMPARE(errors->model()->rowCount(), int(result->errorCount));
        QStringList messages;
        for (int r = 0; r < errors->model()->rowCount(); ++r) {
            QVERIFY(Cell(errors, r, 0).toInt() > 1);
            messages << Cell(errors, r, 2);
        }
        for (const QString& message : messages) {
            QVERIFY2(!message.contains("column") && !message.contains("outside"),
                     qPrintable(message));
            QVERIFY(!message.isEmpty());
        }
        QVERIFY(Label(window, "评分结果")->text().contains(QString::fromUtf8("行有误")));
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--output", Temp("shapes.cli.csv"),
                         sheet}),
                 2);
        QCOMPARE(ReadAll(Temp("shapes.graded.csv")), ReadAll(Temp("shapes.cli.csv")));
    }

    // A file that fails the consistency test names the node and the best
    // change and grades nothing; one that is not a judgements file gets a
    // box in Chinese and changes nothing.
    void inconsistentJudgements() {
        CClassWindow window(nullptr);
        window.show();
        window.SetSheetFile(kExamples + "/class.csv");
        QVERIFY(!window.OpenJudgementsFile(kCliData + "/judgements-inconsistent.json"));
        const QString problem = Label(window, "判断的问题")->text();
        QVERIFY2(problem.contains(QString::fromUtf8("教育学习")), qPrintable(problem));
        QVERIFY2(
            problem.contains(QString::fromUtf8("最佳单项修改：作业成绩 : 教育学历 由 3 改为 8")),
            qPrintable(problem));
        QVERIFY(!Button(window, "评分")->isEnabled());
        QVERIFY(!window.StartGrading());

        WriteFile(Temp("not.json"),
                  "{\"format\": \"ostrel-judgements\", \"version\": 1, \"criteria\": [2, 3]}");
        BoxSeen box;
        AnswerBoxes(box);
        QVERIFY(!window.OpenJudgementsFile(Temp("not.json")));
        QCOMPARE(box.count, 1);
        QCOMPARE(box.title, QString::fromUtf8("无法打开判断文件"));
        QVERIFY2(box.text.contains(QString::fromUtf8("中 “程序设计能力” 有 2 个值，应有 3 个")),
                 qPrintable(box.text));
        QVERIFY(!Button(window, "评分")->isEnabled());
    }

    // The pages' judgements are taken when all four pass; the report then
    // names them as 页面输入, without a checksum.
    void judgementsOfThePages() {
        const Judgements judgements = ReadJudgementsFile(m_judgements.toStdString(), -1);
        CAhpModel pages;
        for (std::size_t i = 0; i < kNodes.size(); ++i) {
            const NodeArrays arrays = NodeArraysOf(pages, kNodes[i].node);
            AssembleFromUpper(arrays.order, judgements.upper[i].data(), arrays.matrix);
        }
        CClassWindow window(&pages);
        window.show();
        QVERIFY(Label(window, "判断")->text().contains(QString::fromUtf8("页面的判断")));
        window.SetSheetFile(kExamples + "/class.csv");
        Grade(window);
        QVERIFY(window.WriteReportTo(Temp("pages.report.html")));
        const QByteArray page = ReadAll(Temp("pages.report.html"));
        QVERIFY(page.contains("页面输入"));
        QCOMPARE(page.count("SHA-256"), 1); // the sheet's alone
        QCOMPARE(RunCli({"report", "--judgements", m_judgements, "--scores",
                         kExamples + "/class.csv", "--output", Temp("pages.cli.html")}),
                 0);
        // The file's name is the page's title; the pages have none.
        QByteArray cli = WithoutSources(ReadAll(Temp("pages.cli.html")));
        cli.replace("<title>2026 秋 程序设计</title>", "<title>");
        QByteArray own = WithoutSources(page);
        own.replace("<title></title>", "<title>");
        QVERIFY(own.indexOf("<h1>") > 0);
        QCOMPARE(own.mid(own.indexOf("<h2>")), cli.mid(cli.indexOf("<h2>")));

        // Pages that have not all passed leave the choice to a file.
        CAhpModel empty;
        CClassWindow fresh(&empty);
        QVERIFY(Label(fresh, "判断")->text().contains(QString::fromUtf8("请打开判断文件")));
        QVERIFY(!Button(fresh, "评分")->isEnabled());
    }

    // A large sheet: the bar moves while the window keeps answering; 取消
    // halfway stops the pass and nothing is written, not even in the
    // temporary folder.
    void largeSheetAndCancel() {
        WriteFile(Temp("large.csv"), LargeClass(400000));
        CClassWindow window(nullptr);
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(Temp("large.csv"));

        QProgressBar* bar = window.findChild<QProgressBar*>();
        QList<int> values;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(5);
        connect(&window.Watcher(), &QFutureWatcherBase::progressValueChanged, this,
                [&](int value) { values << value; });
        Grade(window);
        ticker.stop();
        QVERIFY(window.Result());
        // The watcher passes on at most 25 steps a second.
        const auto between = std::count_if(values.begin(), values.end(),
                                           [&](int v) { return v > 0 && v < bar->maximum(); });
        QVERIFY2(between >= 3, qPrintable(QString::number(between)));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(bar->value(), bar->maximum());
        // The user-interface thread ran its timer all along.
        QVERIFY2(ticks > 5, qPrintable(QString::number(ticks)));
        QCOMPARE(window.Result()->stats.bad, std::size_t(80000));
        QCOMPARE(int(window.Result()->errors.size()), 1000);

        // Cancel at the first step of the bar.
        QSignalSpy ended(&window, &CClassWindow::gradingEnded);
        bool cancelledRunning = false;
        auto cancelAtFirst = connect(
            &window.Watcher(), &QFutureWatcherBase::progressValueChanged, this, [&](int value) {
                if (value > 0 && !cancelledRunning && window.IsGrading()) {
                    cancelledRunning = true;
                    QVERIFY(Button(window, "取消评分")->isEnabled());
                    QTest::mouseClick(Button(window, "取消评分"), Qt::LeftButton);
                }
            });
        QTest::mouseClick(Button(window, "评分"), Qt::LeftButton);
        QVERIFY(ended.wait(120000));
        disconnect(cancelAtFirst);
        QVERIFY(cancelledRunning);
        QVERIFY(!window.Result());
        QVERIFY(!Button(window, "保存评分表")->isEnabled());
        QVERIFY(Label(window, "评分结果")->text().contains(QString::fromUtf8("已取消")));
        QCOMPARE(QDir(m_dir.filePath("tmp"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                     .size(),
                 0);
        QFile::remove(Temp("large.csv"));
    }

    // A folder that cannot be written: a box that says so, and the file
    // there keeps what it held.
    void unwritableFolder() {
        const QString folder = Temp("locked");
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + "/class.graded.csv", "old\n");
        ::chmod(folder.toUtf8().constData(), 0555);

        CClassWindow window(nullptr);
        Answer(window, {{}, {}, folder + "/class.graded.csv", folder + "/class.report.html"});
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(kExamples + "/class.csv");
        Grade(window);
        BoxSeen box;
        {
            CAsNobody nobody;
            AnswerBoxes(box);
            QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
            QCOMPARE(box.count, 1);
            AnswerBoxes(box);
            QTest::mouseClick(Button(window, "生成报告"), Qt::LeftButton);
        }
        QCOMPARE(box.count, 2);
        QCOMPARE(box.title, QString::fromUtf8("无法生成报告"));
        QVERIFY2(box.text.contains(QString::fromUtf8("没有权限")), qPrintable(box.text));
        QVERIFY(box.text.contains(QString::fromUtf8("原有的文件没有改动")));
        QCOMPARE(ReadAll(folder + "/class.graded.csv"), QByteArray("old\n"));
        QCOMPARE(
            QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
            1);
        ::chmod(folder.toUtf8().constData(), 0755);
    }

    // A sheet that cannot be graded says why in Chinese, and a sheet
    // dropped on the window is taken as the one to grade.
    void droppedAndRefusedSheets() {
        WriteFile(Temp("nocolumn.csv"), "学号,作业成绩\n1,2\n");
        CClassWindow window(nullptr);
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(Temp("nocolumn.csv"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(Button(window, "评分")->isEnabled());
        Grade(window);
        QVERIFY(!window.Result());
        const QString status = Label(window, "评分结果")->text();
        QVERIFY2(status.contains(QString::fromUtf8("缺少“考试成绩”列")), qPrintable(status));

        window.SetSheetFile(Temp("missing.csv"));
        Grade(window);
        QVERIFY2(
            Label(window, "评分结果")->text().contains(QString::fromUtf8("文件或文件夹不存在")),
            qPrintable(Label(window, "评分结果")->text()));
    }

    // The window's own words for each kind of error the core reports: the
    // details in place, no English left.
    void chineseWording_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const auto error = [](InputErrorKind kind, InputErrorDetails details) {
            return QString::fromStdString(InputErrorMessage(CInputError("english", kind, details)));
        };
        const auto row = [](RowProblem problem) {
            return QString::fromStdString(RowProblemMessage(problem));
        };
        QTest::newRow("cannot open")
            << error(InputErrorKind::CannotOpen, {.file = "a.csv", .systemError = ENOENT})
            << QString::fromUtf8("无法打开 “a.csv”：文件或文件夹不存在。");
        QTest::newRow("cannot write")
            << error(InputErrorKind::CannotWrite, {.file = "b.csv", .systemError = ENOSPC})
            << QString::fromUtf8("无法写入 “b.csv”：磁盘空间不足。");
        QTest::newRow("no header") << error(InputErrorKind::NoHeader, {.file = "c.csv"})
                                   << QString::fromUtf8("成绩表 “c.csv” 是空的，没有标题行。");
        QTest::newRow("repeated column")
            << error(InputErrorKind::RepeatedColumn,
                     {.file = "d.csv", .line = 1, .column = "作业成绩"})
            << QString::fromUtf8(
                   "成绩表 “d.csv” 的标题行（第 1 行）中“作业成绩”列出现了不止一次。");
        QTest::newRow("bad judgement")
            << error(InputErrorKind::BadJudgement,
                     {.file = "j.json", .key = "practice", .index = 3, .value = "0"})
            << QString::fromUtf8(
                   "判断文件 “j.json” 中 “实践经历” 的第 4 个判断 0 不是 0.001 到 1000 之间的数。");
        QTest::newRow("empty score") << row({.kind = RowProblemKind::Empty, .column = "作业成绩"})
                                     << QString::fromUtf8("成绩为空");
        QTest::newRow("not a number")
            << row({.kind = RowProblemKind::NotANumber, .column = "作业成绩", .value = "abc"})
            << QString::fromUtf8("“abc”不是数字");
        QTest::newRow("out of range")
            << row({.kind = RowProblemKind::OutOfRange, .column = "作业成绩", .value = "1001"})
            << QString::fromUtf8("1001 不在 0 到 1000 之间");
        QTest::newRow("fields") << row({.kind = RowProblemKind::FieldCount, .fields = 2})
                                << QString::fromUtf8("这一行有 2 个字段，与标题行不同");
        QTest::newRow("quote") << row({.kind = RowProblemKind::Malformed,
                                       .column = "x",
                                       .csvProblem = CsvProblem::QuoteNotClosed})
                               << QString::fromUtf8("引号括起的字段没有结束");
    }

    void chineseWording() {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(message, expected);
    }

    // 生成报告 opens the page in the desktop's browser: xdg-open, here a
    // stub on PATH that writes down what it was given.
    void reportOpensInBrowser() {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("the offscreen platform opens no document; the run under Xvfb checks this");
        const QString bin = Temp("bin");
        QVERIFY(QDir().mkpath(bin));
        WriteFile(bin + "/xdg-open", QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") +
                                         Temp("opened").toUtf8() + "'\n");
        ::chmod((bin + "/xdg-open").toUtf8().constData(), 0755);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + path);
        CClassWindow window(nullptr);
        Answer(window, {{}, {}, {}, Temp("opened.report.html")});
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(kExamples + "/class.csv");
        Grade(window);
        QTest::mouseClick(Button(window, "生成报告"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Temp("opened")), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ReadAll(Temp("opened")).trimmed(),
                                  QUrl::fromLocalFile(Temp("opened.report.html")).toEncoded(),
                                  10000);
        qputenv("PATH", path);
    }
};

QTEST_MAIN(ClassWindowTest)
#include "ClassWindowTest.moc"
