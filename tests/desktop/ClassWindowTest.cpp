// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window driven as a teacher drives it, on the offscreen
// platform: its buttons clicked, its choosers answered, its boxes read; and
// what it writes held against what ostrel-cli writes for the same files.
#include "desktop/ClassWindow.h"
#include "desktop/ClassCharts.h"
#include "desktop/ClassJob.h"
#include "desktop/ClassTables.h"
#include "desktop/ClassWindowStart.h"
#include "grading/Messages.h"

#include "engine/AhpModel.h"
#include "engine/Hierarchy.h"
#include "engine/NumberText.h"
#include "grading/Judgements.h"
#include "grading/JudgementsSource.h"
#include "grading/ParallelPass.h"
#include "grading/Team.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// ostrel-cli's standard output, or an empty array when it fails.
QByteArray CliOutput(const QStringList& arguments) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(OSTREL_CLI_PATH), arguments);
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0)
        return {};
    return cli.readAllStandardOutput();
}

// A workbook's cells as openpyxl reads them back, a row a line, tab-separated.
QByteArray WorkbookCells(const QString& path) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                  "for row in book.worksheets[0].iter_rows(values_only=True):\n"
                  "    print('\\t'.join('' if v is None else repr(v) for v in row))\n",
                  path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return "<openpyxl cannot read " + path.toUtf8() + ">";
    return python.readAllStandardOutput();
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

std::string Path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString Cell(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data().toString();
}

QVariant SortValue(QTableView* table, int row, int column) {
    return table->model()->index(row, column).data(kSortRole);
}

// Whether the column's sort values never decrease (or, `descending`, never
// increase) down the whole table.
bool Sorted(QTableView* table, int column, bool descending) {
    const int rows = table->model()->rowCount();
    for (int r = 1; r < rows; ++r) {
        const QVariant before = SortValue(table, r - 1, column),
                       after = SortValue(table, r, column);
        if (descending ? before.toDouble() < after.toDouble()
                       : before.toDouble() > after.toDouble())
            return false;
    }
    return true;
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

// A palette by its window, text, mid and highlight colours.
QPalette PaletteOf(QColor window, QColor text, QColor mid, QColor highlight) {
    QPalette palette(text, window, window.lighter(130), window.darker(130), mid, text,
                     text.lighter(), window, window);
    palette.setColor(QPalette::Mid, mid);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, window);
    return palette;
}

// The colours of `image` that cover at least `least` pixels, but the
// background.
QList<QColor> SolidColours(const QImage& image, const QColor& background, int least) {
    QHash<QRgb, int> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[rgb.pixel(x, y) | 0xff000000u];
    QList<QColor> solid;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= least && QColor(it.key()) != background)
            solid << QColor(it.key());
    return solid;
}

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
        QString judgements, sheet, graded, report, team = {};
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
            case CClassWindow::FileRole::TeamJudgements:
                return chosen.team;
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

    // A class kept out of 20 with a student who sat no exam: on the four
    // bands the window says the scale looks wrong and lists the excused
    // student with 未评分 and the reason; its button regrades on 百分制 with
    // the full marks typed, and the graded sheet is then ostrel-cli's with
    // the same options, to the byte.
    void percentClassAndExcusedStudents() {
        const QString sheet = Temp("pct.csv");
        {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text = "学号,姓名,作业成绩,考试成绩,教育学历,实践次数,课题难度,完成程度,"
                              "出错几率,纠错能力,老师评价,工作评价,获得证书,获得奖励\n";
            const char* const scores[] = {"17", "12", "19.5", "15"};
            for (int r = 0; r < 4; ++r) {
                text += QByteArray::number(r + 1) + ",学生";
                for (int m = 0; m < 12; ++m)
                    text += QByteArray(",") + scores[r];
                text += "\n";
            }
            text += "5,缺考生,缺考,1,1,1,1,1,1,1,1,1,1,1\n";
            file.write(text);
        }
        CClassWindow window(nullptr);
        Answer(window, {m_judgements, sheet, Temp("pct.graded.csv"), Temp("pct.report.html")});
        window.show();
        QTest::mouseClick(Button(window, "打开判断文件"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "选择成绩表"), Qt::LeftButton);
        Grade(window);
        QLabel* warning = Label(window, "分数范围提示");
        QVERIFY(warning && warning->isVisible());
        QVERIFY2(warning->text().contains(QString::fromUtf8("4 个总分中有 4 个超过 10")),
                 qPrintable(warning->text()));
        QTableView* students = Table(window, "学生");
        QCOMPARE(students->model()->rowCount(), 5);
        QCOMPARE(Cell(students, 4, 3), QString::fromUtf8("未评分（缺考）"));
        QVERIFY(Label(window, "统计")->text().contains(QString::fromUtf8("未评分：1 人")));

        QLineEdit* fullMarks = nullptr;
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            if (edit->accessibleName() == QString::fromUtf8("满分"))
                fullMarks = edit;
        QVERIFY(fullMarks);
        fullMarks->setText("20");
        {
            QSignalSpy ended(&window, &CClassWindow::gradingEnded);
            QTest::mouseClick(Button(window, "按百分制重新评分"), Qt::LeftButton);
            QVERIFY(ended.wait(120000));
        }
        QVERIFY(!warning->isVisible());
        QCOMPARE(Cell(students, 0, 3), QString::fromUtf8("良好（85.00）"));
        QCOMPARE(Cell(students, 1, 3), QString::fromUtf8("及格（60.00）"));
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--scheme",
                         "percent", "--full-marks", "20", "--output", Temp("pct.cli.csv"), sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("pct.graded.csv")), ReadAll(Temp("pct.cli.csv")));

        // A full mark for one measure beside the one for all, as
        // --full-marks takes them; a word that is no full mark is said.
        fullMarks->setText(QString::fromUtf8("20 作业成绩=40"));
        Grade(window);
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--scheme",
                         "percent", "--full-marks", "20", "--full-marks", "作业成绩=40", "--output",
                         Temp("pct2.cli.csv"), sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("pct.graded.csv")), ReadAll(Temp("pct2.cli.csv")));
        fullMarks->setText(QString::fromUtf8("满分"));
        QTest::mouseClick(Button(window, "评分"), Qt::LeftButton);
        QVERIFY2(Label(window, "评分结果")->text().contains(QString::fromUtf8("不是 0 到 1000")),
                 qPrintable(Label(window, "评分结果")->text()));
    }

    // A sheet whose platform renamed two columns: the window lists them for
    // the measures it lacks (one preselected by its name), grades with the
    // columns chosen as grade --column does, and remembers the choice in
    // columns.json for the next sheet with the same headers; a damaged
    // file is no choice and is written anew.
    void columnChooserMapsRenamedColumns() {
        const QString config = Temp("config");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        const QString sheet = Temp("renamed.csv");
        {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray text = ReadAll(kExamples + "/class.csv");
            text.replace("作业成绩", "平时作业 (Real)");
            text.replace("考试成绩", "期末");
            file.write(text);
        }
        QDir().mkpath(config + "/ostrel");
        {
            QFile damaged(config + "/ostrel/columns.json");
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("{not json");
        }
        CClassWindow window(nullptr);
        Answer(window, {m_judgements, sheet, Temp("renamed.graded.csv"), QString()});
        window.show();
        QTest::mouseClick(Button(window, "打开判断文件"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "选择成绩表"), Qt::LeftButton);
        Grade(window);
        QVERIFY(!window.Result());
        QComboBox* homework = nullptr;
        QComboBox* exam = nullptr;
        for (QComboBox* box : window.findChildren<QComboBox*>()) {
            if (box->accessibleName() == QString::fromUtf8("作业成绩"))
                homework = box;
            if (box->accessibleName() == QString::fromUtf8("考试成绩"))
                exam = box;
        }
        QVERIFY(homework && exam);
        QCOMPARE(homework->currentText(), QString::fromUtf8("平时作业 (Real)"));
        QCOMPARE(exam->currentIndex(), 0); // 期末 matches no label
        exam->setCurrentIndex(exam->findText(QString::fromUtf8("期末")));
        {
            QSignalSpy ended(&window, &CClassWindow::gradingEnded);
            QTest::mouseClick(Button(window, "按所选的列评分"), Qt::LeftButton);
            QVERIFY(ended.wait(120000));
        }
        QVERIFY(window.Result());
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", sheet,
                         "--column", "作业成绩=平时作业 (Real)", "--column", "考试成绩=期末",
                         "--output", Temp("renamed.cli.csv")}),
                 0);
        QCOMPARE(ReadAll(Temp("renamed.graded.csv")), ReadAll(Temp("renamed.cli.csv")));
        const QByteArray memory = ReadAll(config + "/ostrel/columns.json");
        QVERIFY2(memory.contains("\"考试成绩\": \"期末\""), memory.constData());

        // A second window takes the remembered columns at once.
        CClassWindow again(nullptr);
        Answer(again, {m_judgements, sheet, QString(), QString()});
        again.show();
        QTest::mouseClick(Button(again, "打开判断文件"), Qt::LeftButton);
        QTest::mouseClick(Button(again, "选择成绩表"), Qt::LeftButton);
        {
            QSignalSpy ended(&again, &CClassWindow::gradingEnded);
            QTest::mouseClick(Button(again, "评分"), Qt::LeftButton);
            QVERIFY(ended.wait(120000));
            if (!again.Result())
                QVERIFY(ended.wait(120000));
        }
        QVERIFY(again.Result());
        QCOMPARE(again.Result()->stats.graded, window.Result()->stats.graded);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // A header below the rows the search looks at: the window asks for its
    // row, and grades as grade --header-row does.
    void headerRowChosen() {
        const QString sheet = Temp("far.csv");
        {
            QFile file(sheet);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (int r = 0; r < 60; ++r)
                file.write("标题\n");
            file.write(ReadAll(kExamples + "/class.csv"));
        }
        CClassWindow window(nullptr);
        Answer(window, {m_judgements, sheet, Temp("far.graded.csv"), QString()});
        window.show();
        QTest::mouseClick(Button(window, "打开判断文件"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "选择成绩表"), Qt::LeftButton);
        Grade(window);
        QVERIFY(!window.Result());
        QSpinBox* row = nullptr;
        for (QSpinBox* box : window.findChildren<QSpinBox*>())
            if (box->accessibleName() == QString::fromUtf8("表头所在的行"))
                row = box;
        QVERIFY(row && row->isVisible());
        row->setValue(61);
        {
            QSignalSpy ended(&window, &CClassWindow::gradingEnded);
            QTest::mouseClick(Button(window, "以此行为表头评分"), Qt::LeftButton);
            QVERIFY(ended.wait(120000));
        }
        QVERIFY(window.Result());
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--header-row",
                         "61", "--output", Temp("far.cli.csv"), sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("far.graded.csv")), ReadAll(Temp("far.cli.csv")));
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
        // The window saves in Chinese, as grade --language zh writes.
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--output",
                         Temp("good.cli.csv"), sheet}),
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
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--output",
                         Temp("shapes.cli.csv"), sheet}),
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
        QElapsedTimer took;
        took.start();
        Grade(window);
        const qint64 ms = took.elapsed();
        ticker.stop();
        QVERIFY(window.Result());
        // The watcher passes on at most 25 steps a second: one every 40 ms
        // or so while the pass runs (about 90 ms on six idle cores, longer
        // on a busy machine), at least one.
        const auto between = std::count_if(values.begin(), values.end(),
                                           [&](int v) { return v > 0 && v < bar->maximum(); });
        qInfo("%d steps of the bar in %lld ms", int(between), ms);
        QVERIFY2(between >= std::clamp<qint64>(ms / 100, 1, 3),
                 qPrintable(QString("%1 steps in %2 ms").arg(between).arg(ms)));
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
        QVERIFY2(status.contains(QString::fromUtf8("缺少 考试成绩")), qPrintable(status));

        window.SetSheetFile(Temp("missing.csv"));
        Grade(window);
        QVERIFY2(
            Label(window, "评分结果")->text().contains(QString::fromUtf8("文件或文件夹不存在")),
            qPrintable(Label(window, "评分结果")->text()));
    }

    // Saved under a name ending in .xlsx, or with the Excel filter and no
    // ending, the graded sheet is a workbook that reads back as the one
    // ostrel-cli grade writes for that name; with no ending and the CSV
    // filter, CSV.
    void workbookSaved() {
        CClassWindow window(nullptr);
        const QString sheet = kExamples + "/class.csv";
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(sheet);
        Grade(window);
        QVERIFY(window.SaveGradedSheetTo(Temp("named.xlsx")));
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--output",
                         Temp("cli.xlsx"), sheet}),
                 0);
        const QByteArray cells = WorkbookCells(Temp("cli.xlsx"));
        QVERIFY2(cells.startsWith("'学号'\t'姓名'"), cells.constData());
        QVERIFY(cells.contains("'优秀（6.45）'"));
        QCOMPARE(WorkbookCells(Temp("named.xlsx")), cells);

        // Through the chooser: the filter gives a name without an ending
        // its format.
        const auto saveThrough = [&](const char* filter, const QString& name) {
            auto* timer = new QTimer;
            QObject::connect(timer, &QTimer::timeout, timer, [timer, filter, name] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // As a teacher does: the filter chosen, the folder, the
                // name typed.
                dialog->selectNameFilter(QString::fromUtf8(filter));
                dialog->setDirectory(QFileInfo(name).absolutePath());
                auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(edit);
                edit->setText(QFileInfo(name).fileName());
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                timer->deleteLater();
            });
            timer->start(10);
            QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        };
        saveThrough("Excel 工作簿 (*.xlsx)", Temp("chosen"));
        QCOMPARE(WorkbookCells(Temp("chosen.xlsx")), cells);
        saveThrough("评分表 CSV (*.csv)", Temp("plain"));
        QCOMPARE(RunCli({"grade", "--judgements", m_judgements, "--language", "zh", "--output",
                         Temp("cli.csv"), sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("plain.csv")), ReadAll(Temp("cli.csv")));

        // A sheet changed since it was graded is not graded again into the
        // workbook behind the teacher's back.
        WriteFile(Temp("changing.csv"), ReadAll(sheet));
        window.SetSheetFile(Temp("changing.csv"));
        Grade(window);
        WriteFile(Temp("changing.csv"), ReadAll(sheet) + "20269999,新生,1,1,1,1,1,1,1,1,1,1,1,1\n");
        BoxSeen box;
        AnswerBoxes(box);
        QVERIFY(!window.SaveGradedSheetTo(Temp("changed.xlsx")));
        QCOMPARE(box.count, 1);
        QVERIFY2(box.text.contains(QString::fromUtf8("重新评分")), qPrintable(box.text));
        QVERIFY(!QFile::exists(Temp("changed.xlsx")));
    }

    // A school's whole export: every graded student up to 200,000 is in the
    // table and a sort covers them all, so the top of 总分 is the class's
    // 最高分; past that the window says the table and its sort hold the
    // first 200,000.
    void wholeSchool() {
        WriteFile(Temp("school.csv"), LargeClass(250000)); // 200,000 graded
        CClassWindow window(nullptr);
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(Temp("school.csv"));
        Grade(window);
        const auto result = window.Result();
        QVERIFY(result);
        QCOMPARE(result->stats.graded, std::size_t(200000));
        QTableView* students = Table(window, "学生");
        QCOMPARE(students->model()->rowCount(), 200000);
        QVERIFY(!Label(window, "评分结果")->text().contains(QString::fromUtf8("名学生，排序")));
        QElapsedTimer clock;
        clock.start();
        students->sortByColumn(2, Qt::DescendingOrder);
        const qint64 sortMs = clock.elapsed();
        QCOMPARE(SortValue(students, 0, 2).toDouble(), result->largest);
        QVERIFY(Label(window, "统计")
                    ->text()
                    .contains(QString::fromUtf8("最高分：") + Cell(students, 0, 2)));
        QVERIFY(Sorted(students, 2, true));
        students->sortByColumn(4, Qt::AscendingOrder);
        QVERIFY(Sorted(students, 4, false));
        qInfo("200000 students sorted by the total in %lld ms", sortMs);

        WriteFile(Temp("school.csv"), LargeClass(250010));
        window.SetSheetFile(Temp("school.csv"));
        Grade(window);
        QCOMPARE(window.Result()->stats.graded, std::size_t(200008));
        QCOMPARE(students->model()->rowCount(), 200000);
        QVERIFY2(Label(window, "评分结果")
                     ->text()
                     .contains(QString::fromUtf8("表中列出前 200000 名学生，排序只涉及这些学生")),
                 qPrintable(Label(window, "评分结果")->text()));
        QFile::remove(Temp("school.csv"));
    }

    // The selected student's firmness is ostrel-cli stability's for that
    // row, to the last digit; the 余量 column sorts by the margin.
    void firmnessOfEachGrade() {
        const QString sheet = kExamples + "/class.csv";
        const QJsonDocument cli = QJsonDocument::fromJson(
            CliOutput({"stability", "--json", "--judgements", m_judgements, sheet}));
        const QJsonArray rows = cli.object().value("students").toArray();
        QVERIFY(!rows.isEmpty());
        CClassWindow window(nullptr);
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(sheet);
        Grade(window);
        QTableView* students = Table(window, "学生");
        QCOMPARE(students->model()->headerData(4, Qt::Horizontal).toString(),
                 QString::fromUtf8("余量"));
        students->sortByColumn(4, Qt::AscendingOrder);
        QVERIFY(Sorted(students, 4, false));
        const auto result = window.Result();
        int borderline = 0;
        for (int r = 0; r < students->model()->rowCount(); ++r) {
            students->selectRow(r);
            const QString line = Cell(students, r, 0);
            QJsonObject row;
            for (const QJsonValue& value : rows)
                if (value.toObject().value("id").toString() == line)
                    row = value.toObject();
            QVERIFY2(!row.isEmpty(), qPrintable(line));
            const auto it = std::find_if(result->students.begin(), result->students.end(),
                                         [&](const ClassStudentRow& s) {
                                             return QString::fromStdString(s.cells[0]) == line;
                                         });
            QVERIFY(it != result->students.end());
            const QJsonArray intervals = row.value("intervals").toArray();
            QCOMPARE(intervals.size(), kCriterionCount);
            for (int k = 0; k < kCriterionCount; ++k) {
                QCOMPARE(it->stability.intervals[k].low,
                         intervals[k].toObject().value("low").toDouble());
                QCOMPARE(it->stability.intervals[k].high,
                         intervals[k].toObject().value("high").toDouble());
            }
            const QString shown = Label(window, "所选学生的稳定性")->text();
            const QJsonValue margin = row.value("margin");
            QCOMPARE(it->stability.hasMargin, margin.isObject());
            if (margin.isObject()) {
                const double delta = margin.toObject().value("delta").toDouble();
                QCOMPARE(it->stability.marginDelta, delta);
                QCOMPARE(SortValue(students, r, 4).toDouble(), std::abs(delta));
                QVERIFY2(shown.contains(QString::fromStdString(FormatFixed(std::abs(delta), 4))) &&
                             shown.contains(margin.toObject().value("label").toString()) &&
                             shown.contains(QString::fromUtf8("变为") +
                                            margin.toObject().value("to").toString()),
                         qPrintable(shown));
                borderline += std::abs(delta) < 0.05;
            } else {
                QVERIFY2(shown.contains(QString::fromUtf8("不会改变")), qPrintable(shown));
            }
        }
        // The class's summary counts the same borderline students.
        QVERIFY2(
            Label(window, "成绩稳定性")
                ->text()
                .contains(QString::fromUtf8("临界的学生（余量小于 0.05）：%1 人").arg(borderline)),
            qPrintable(Label(window, "成绩稳定性")->text()));
    }

    // A teaching team from outside, with its weights, and a sheet: the
    // window grades at once, with the group's judgements.
    void gradesAtOnce() {
        std::shared_ptr<const ClassJobResult> result;
        QString team;
        QTimer watch;
        QElapsedTimer clock;
        clock.start();
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* window = qobject_cast<CClassWindow*>(QApplication::activeModalWidget());
            if (!window)
                return;
            if (window->Result() || clock.elapsed() > 60000) {
                result = window->Result();
                team = Label(*window, "判断")->text();
                static_cast<QDialog*>(window)->reject();
            }
        });
        watch.start(20);
        RunClassWindow(nullptr, {nullptr,
                                 {Path(m_judgements), Path(kCliData + "/judgements-decimals.json")},
                                 Path(kExamples + "/class.csv"),
                                 "3,1"});
        watch.stop();
        QVERIFY(result);
        QVERIFY2(team.contains(QString::fromUtf8("教学团队 2 人")), qPrintable(team));
        QCOMPARE(RunCli({"combine", "--weights", "3,1", "--output", Temp("atonce.json"),
                         m_judgements, kCliData + "/judgements-decimals.json"}),
                 0);
        const QByteArray cells = CliOutput({"grade", "--judgements", Temp("atonce.json"),
                                            "--language", "zh", kExamples + "/class.csv"});
        QVERIFY(!cells.isEmpty());
        result->gradedSheet->SaveAs(Path(Temp("atonce.graded.csv")));
        QCOMPARE(ReadAll(Temp("atonce.graded.csv")), cells);
    }

    // A CSV sheet is graded on every core: the graded sheet the window
    // saves, the students its tables show (with each grade's firmness), the
    // errors and the report are those of one thread, row for row.
    void everyCoreGradesAsOneThread() {
        // The shapes of class-shapes.csv (quoted cells, a cell over two
        // lines, bad and short rows) over and over, with excused students
        // between them: many chunks, each with rows of every kind.
        const QByteArray shapes = ReadAll(kCliData + "/class-shapes.csv");
        const qsizetype body = shapes.indexOf('\n') + 1;
        QByteArray sheet = shapes.left(body);
        for (int r = 0; r < 400; ++r) {
            sheet += shapes.mid(body) + "\r\n";
            sheet += QByteArray::number(30000000 + r) + ",免考生,1,2,3," +
                     (r % 2 == 0 ? "EX" : "缺考") + ",5,6,7,8,9,1,2,3,\r\n";
        }
        WriteFile(Temp("cores.csv"), sheet);
        JudgementsRequest request;
        request.files = {Path(m_judgements)};
        ClassJobInput input;
        input.judgements = std::make_shared<const JudgementsSource>(ReadJudgementsSource(request));
        input.sheetPath = Path(Temp("cores.csv"));
        input.program = "ostrel";
        input.tempFolder = Path(Temp("tmp"));
        const auto grade = [&](unsigned jobs) {
            input.jobs = jobs;
            ClassJobPromise promise;
            QFuture<std::shared_ptr<ClassJobResult>> future = promise.future();
            promise.start();
            RunClassJob(promise, input);
            promise.finish();
            return future.result();
        };
        const std::shared_ptr<ClassJobResult> one = grade(1);
        const std::shared_ptr<ClassJobResult> every = grade(std::max(AvailableCores(), 4u));
        QCOMPARE(one->outcome, ClassJobResult::Outcome::Graded);
        QCOMPARE(every->outcome, ClassJobResult::Outcome::Graded);

        one->gradedSheet->SaveAs(Path(Temp("cores.one.csv")));
        every->gradedSheet->SaveAs(Path(Temp("cores.every.csv")));
        const QByteArray graded = ReadAll(Temp("cores.one.csv"));
        QVERIFY(graded.size() > sheet.size());
        QVERIFY(graded == ReadAll(Temp("cores.every.csv")));

        QCOMPARE(every->studentColumns, one->studentColumns);
        QCOMPARE(every->students.size(), one->students.size());
        std::size_t excused = 0, borderline = 0;
        for (std::size_t i = 0; i < one->students.size(); ++i) {
            const ClassStudentRow& a = one->students[i];
            const ClassStudentRow& b = every->students[i];
            const QByteArray where = "student " + QByteArray::number(qulonglong(i)) + ", line " +
                                     QByteArray::number(qulonglong(a.line));
            QVERIFY2(b.line == a.line && b.cells == a.cells && b.total == a.total &&
                         b.band == a.band && b.excused == a.excused &&
                         (!a.excused || every->reasons[b.reason] == one->reasons[a.reason]),
                     where.constData());
            const ClassStudentStability& x = a.stability;
            const ClassStudentStability& y = b.stability;
            for (int k = 0; k < kCriterionCount; ++k)
                QVERIFY2(y.intervals[k].low == x.intervals[k].low &&
                             y.intervals[k].high == x.intervals[k].high,
                         where.constData());
            QVERIFY2(y.hasMargin == x.hasMargin && y.marginWeight == x.marginWeight &&
                         y.marginBand == x.marginBand && y.marginDelta == x.marginDelta,
                     where.constData());
            excused += a.excused;
            borderline += x.hasMargin;
        }
        // Every kind of row was there to compare.
        QCOMPARE(excused, std::size_t(400));
        QVERIFY(borderline > 0 && one->students.size() > 2000);

        QCOMPARE(every->errorCount, one->errorCount);
        QVERIFY(one->errorCount > ClassJobResult::kMaxErrors);
        QCOMPARE(one->errors.size(), ClassJobResult::kMaxErrors);
        QCOMPARE(every->errors.size(), one->errors.size());
        for (std::size_t i = 0; i < one->errors.size(); ++i) {
            const ClassErrorRow& a = one->errors[i];
            const ClassErrorRow& b = every->errors[i];
            QVERIFY2(b.line == a.line && b.column == a.column && b.message == a.message,
                     QByteArray::number(qulonglong(i)).constData());
        }
        QCOMPARE(every->stats.graded, one->stats.graded);
        QCOMPARE(every->sheetChecksum, one->sheetChecksum);
        QVERIFY(every->reportPage == one->reportPage);
    }

    // A team of three, one of whom fails a node alone: the list shows each
    // member's weight and CR (✗ where it fails), the group's CR and the
    // consensus as ostrel-cli evaluate gives them; the class is graded with
    // the group's judgements as ostrel-cli combine writes them, and the
    // report is ostrel-cli report's for the same team.
    void teamOfThree() {
        const QStringList files = {m_judgements, kCliData + "/judgements-decimals.json",
                                   kCliData + "/judgements-inconsistent.json"};
        const QString sheet = kExamples + "/class.csv";
        CClassWindow window(nullptr);
        Answer(
            window,
            {{}, {}, Temp("team.graded.csv"), Temp("team.report.html"), Temp("team.window.json")});
        window.SetFilesChooser([&](CClassWindow::FileRole, const QString&) { return files; });
        window.show();
        QTest::mouseClick(Button(window, "打开判断文件"), Qt::LeftButton);
        QTableView* list = nullptr;
        for (QTableView* table : window.findChildren<QTableView*>())
            if (table->accessibleName() == QString::fromUtf8("教学团队"))
                list = table;
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(Cell(list, 0, 0), QString::fromUtf8("2026 秋 程序设计"));
        QCOMPARE(Cell(list, 1, 0), QString("decimals"));
        QVERIFY(Cell(list, 2, 5).endsWith(QString::fromUtf8(" ✗"))); // 获得评价 fails alone
        QVERIFY(!Cell(list, 0, 5).contains(QString::fromUtf8("✗")));
        // A weight typed into the list: 2, 1, 1.
        list->model()->setData(list->model()->index(0, 1), "2");
        QCOMPARE(Cell(list, 0, 1), QString("0.5000"));
        QCOMPARE(Cell(list, 1, 1), QString("0.2500"));
        QVERIFY(Button(window, "评分")->isEnabled() == false); // no sheet yet

        // The group's CR and the consensus per node, as evaluate prints them.
        QStringList arguments = {"evaluate", "--weights", "2,1,1"};
        arguments << files;
        const QList<QByteArray> lines = CliOutput(arguments).split('\n');
        QStringList groupCr, consensus;
        for (const QByteArray& line : lines) {
            if (line.startsWith("  group: "))
                groupCr << QString::fromStdString(FormatFixed(
                    line.mid(line.indexOf(", cr ") + 5).split(' ').front().toDouble(), 4));
            if (line.startsWith("  consensus: ")) {
                // "0.98... (very high)": the value, and its word in Chinese.
                const QByteArray english = line.mid(line.indexOf('(') + 1).chopped(1);
                QString word;
                for (const ConsensusWords& words : kConsensusWords)
                    if (english == words.english)
                        word = QString::fromUtf8(words.chinese);
                QVERIFY2(!word.isEmpty(), line.constData());
                consensus << QString::fromStdString(
                                 FormatFixed(line.mid(13).split(' ').front().toDouble(), 3)) +
                                 ' ' + word;
            }
        }
        QCOMPARE(groupCr.size(), 4);
        QCOMPARE(consensus.size(), 4);
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(Cell(list, 3, n + 2), groupCr[n]);
            QCOMPARE(Cell(list, 4, n + 2), consensus[n]);
        }

        window.SetSheetFile(sheet);
        Grade(window);
        QTest::mouseClick(Button(window, "保存评分表"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "保存团队判断"), Qt::LeftButton);
        QTest::mouseClick(Button(window, "生成报告"), Qt::LeftButton);
        QStringList combine = {"combine", "--weights", "2,1,1", "--output", Temp("team.cli.json")};
        combine << files;
        QCOMPARE(RunCli(combine), 0);
        QCOMPARE(ReadAll(Temp("team.window.json")), ReadAll(Temp("team.cli.json")));
        QCOMPARE(RunCli({"grade", "--judgements", Temp("team.cli.json"), "--language", "zh",
                         "--output", Temp("team.cli.csv"), sheet}),
                 0);
        QCOMPARE(ReadAll(Temp("team.graded.csv")), ReadAll(Temp("team.cli.csv")));
        QStringList report = {"report"};
        for (const QString& file : files)
            report << "--judgements" << file;
        report << "--weights"
               << "2,1,1"
               << "--scores" << sheet << "--output" << Temp("team.cli.html");
        QCOMPARE(RunCli(report), 0);
        const QByteArray page = ReadAll(Temp("team.report.html"));
        QVERIFY(page.contains("<h2>教学团队</h2>"));
        QCOMPARE(WithoutSources(page), WithoutSources(ReadAll(Temp("team.cli.html"))));

        // A file that does not read is said, and the team stays as it was.
        WriteFile(Temp("broken.json"), "{\"format\": \"ostrel-judgements\"");
        BoxSeen box;
        AnswerBoxes(box);
        QVERIFY(!window.AddJudgementsFiles({Temp("broken.json")}));
        QCOMPARE(box.count, 1);
        QCOMPARE(box.title, QString::fromUtf8("无法打开判断文件"));
        QCOMPARE(list->model()->rowCount(), 5);
        QVERIFY(window.Result());

        // A team whose group fails: the node and the best change, and
        // nothing graded.
        QVERIFY(!window.SetJudgementsFiles({files[2], files[2]}));
        const QString problem = Label(window, "判断的问题")->text();
        QVERIFY2(problem.startsWith(QString::fromUtf8("团队的判断：")) &&
                     problem.contains(QString::fromUtf8("最佳单项修改")),
                 qPrintable(problem));
        QVERIFY(!Button(window, "评分")->isEnabled());
        QVERIFY(!window.StartGrading());
        // 移除 takes the selected member out; one file left is graded as one.
        list->selectRow(0);
        QTest::mouseClick(Button(window, "移除判断文件"), Qt::LeftButton);
        QVERIFY(!list->isVisible());
        QVERIFY(Label(window, "判断")->text().startsWith(QString::fromUtf8("判断文件 ")));
    }

    // The window opens within the screen's available area, its buttons on
    // it, whatever the scale (this runs at scale 1 and 2 on the offscreen
    // platform's 800×600 screen).
    void fitsTheScreen() {
        CClassWindow window(nullptr);
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(kExamples + "/class.csv");
        window.FitToScreen();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4 in %5x%6")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(available.width())
                                .arg(available.height())));
        for (const char* name : {"评分", "保存评分表", "生成报告", "关闭"}) {
            QPushButton* button = Button(window, name);
            const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(available.contains(global), name);
        }
    }

    // Every colour the window draws stands out from its background, lines
    // and bars by 3:1 and text by 4.5:1, in a light, a dark and a
    // high-contrast palette, as the rendered pictures show.
    void legibleColours_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << PaletteOf(QColor(0xef, 0xef, 0xef), Qt::black,
                                            QColor(0xa0, 0xa0, 0xa0), QColor(0x30, 0x8c, 0xc6));
        QTest::newRow("dark") << PaletteOf(QColor(0x2b, 0x2b, 0x2b), QColor(0xe8, 0xe8, 0xe8),
                                           QColor(0x60, 0x60, 0x60), QColor(0x3d, 0x6e, 0xa8));
        QTest::newRow("high contrast")
            << PaletteOf(Qt::black, Qt::white, QColor(0x80, 0x80, 0x80), QColor(0x00, 0x00, 0xc0));
    }

    void legibleColours() {
        QFETCH(QPalette, palette);
        CClassWindow window(nullptr);
        window.setPalette(palette);
        // Letters without blended edges, so that every pixel drawn is one
        // of the colours chosen.
        QFont font = window.font();
        font.setStyleStrategy(QFont::NoAntialias);
        window.setFont(font);
        window.resize(1000, 760);
        window.show();
        QVERIFY(window.OpenJudgementsFile(m_judgements));
        window.SetSheetFile(kExamples + "/class.csv");
        Grade(window);
        QTableView* students = Table(window, "学生");
        students->selectRow(0);
        QCoreApplication::sendPostedEvents();
        const QColor background = palette.color(QPalette::Window);
        for (const char* chart : {"各等级人数", "总分分布", "余量分布", "权重区间"}) {
            QWidget* widget = nullptr;
            for (QWidget* w : window.findChildren<QWidget*>())
                if (w->accessibleName() == QString::fromUtf8(chart))
                    widget = w;
            QVERIFY2(widget && widget->isVisible(), chart);
            const QList<QColor> colours = SolidColours(widget->grab().toImage(), background, 12);
            QVERIFY2(!colours.isEmpty(), chart);
            for (const QColor& colour : colours)
                QVERIFY2(
                    ContrastRatio(colour, background) >= 3.0,
                    qPrintable(QString("%1: %2 on %3, %4:1")
                                   .arg(QString::fromUtf8(chart), colour.name(), background.name())
                                   .arg(ContrastRatio(colour, background))));
        }
        // The problem text.
        QVERIFY(!window.OpenJudgementsFile(kCliData + "/judgements-inconsistent.json"));
        QLabel* problem = Label(window, "判断的问题");
        QVERIFY(problem->isVisible());
        const QList<QColor> ink = SolidColours(problem->grab().toImage(), background, 12);
        QVERIFY(!ink.isEmpty());
        for (const QColor& colour : ink)
            QVERIFY2(ContrastRatio(colour, background) >= 4.5,
                     qPrintable(colour.name() + " on " + background.name()));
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
