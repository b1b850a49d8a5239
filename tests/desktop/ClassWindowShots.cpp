// SPDX-FileCopyrightText: 2026 The Ostrel developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The class window rendered offscreen before, during and after grading, and
// each picture compared with its reference in tests/desktop/reference/ (the
// same tolerance as the pages' screenshots). Run with QT_SCALE_FACTOR=2 the
// pictures are named NAME@2x, for a look at the window at double scale.
// scripts/screenshots renders and lists them; --update keeps new ones.
#include "../dialogs/ImageCompare.h"

#include "desktop/ClassWindow.h"

#include "engine/Hierarchy.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

constexpr imagecompare::Tolerance kTolerance{16, 0.00005};

// The inputs lie in a fixed folder, since the window shows their paths.
const QString kInputs = QStringLiteral("/tmp/ostrel-class-shots");

QString Suffix() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR") &&
                   qEnvironmentVariable("QT_SCALE_FACTOR") != QLatin1String("1")
               ? QStringLiteral("@%1x").arg(qEnvironmentVariable("QT_SCALE_FACTOR"))
               : QString();
}

} // namespace

class ClassWindowShots : public QObject {
    Q_OBJECT

    // What differed from its reference, checked once every picture is taken.
    QStringList m_failures;

    // `hold` runs once the pending events are in, just before the picture.
    void Shot(QWidget& window, const QString& name, const std::function<void()>& hold = {}) {
        const QString file = name + Suffix();
        // The layout as the event loop leaves it: a selection lays the
        // student's panel out on a later turn of the loop (only the picture
        // held during the work is taken at once).
        if (!hold)
            QTest::qWait(100);
        QCoreApplication::sendPostedEvents();
        if (hold)
            hold();
        QDir().mkpath("screenshots");
        const QString path = QDir("screenshots").absoluteFilePath(file + ".png");
        if (!window.grab().toImage().save(path)) {
            m_failures << path + ": cannot be written";
            return;
        }
        const std::string failure = imagecompare::CheckAgainstReference(
            QDir(QStringLiteral(OSTREL_DESKTOP_REFERENCES)).filePath(file + ".png").toStdString(),
            path.toStdString(), kTolerance);
        if (!failure.empty())
            m_failures << file + ": " + QString::fromStdString(failure);
    }

private slots:
    void initTestCase() {
        QDir(kInputs).removeRecursively();
        QVERIFY(QDir().mkpath(kInputs));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_EXAMPLES "/judgements.json"),
                            kInputs + "/judgements.json"));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_EXAMPLES "/class.csv"), kInputs + "/class.csv"));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_CLI_DATA "/judgements-inconsistent.json"),
                            kInputs + "/draft.json"));
        QVERIFY(QFile::copy(QStringLiteral(OSTREL_CLI_DATA "/judgements-decimals.json"),
                            kInputs + "/decimals.json"));
        QFile large(kInputs + "/large.csv");
        QVERIFY(large.open(QIODevice::WriteOnly));
        QByteArray data = "学号,姓名";
        for (const char* label : kMeasureLabels)
            data += QByteArray(",") + label;
        data += '\n';
        for (int r = 0; r < 400000; ++r) {
            data += QByteArray::number(20260000 + r) + ",学生";
            for (int m = 0; m < kMeasureCount; ++m)
                data += ',' + QByteArray::number((r * 7 + m) % 11);
            data += '\n';
        }
        large.write(data);
    }

    void cleanupTestCase() { QDir(kInputs).removeRecursively(); }

    void beforeDuringAfter() {
        CClassWindow window(nullptr);
        window.resize(1000, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.OpenJudgementsFile(kInputs + "/judgements.json"));
        window.SetSheetFile(kInputs + "/class.csv");
        Shot(window, "class-before");

        // During: the bar held at half way for the picture, the buttons as
        // the work leaves them.
        window.SetSheetFile(kInputs + "/large.csv");
        QSignalSpy ended(&window, &CClassWindow::gradingEnded);
        bool shot = false;
        connect(&window.Watcher(), &QFutureWatcherBase::progressValueChanged, this, [&](int value) {
            if (shot || value <= 0 || !window.IsGrading())
                return;
            shot = true;
            Shot(window, "class-during", [&] { window.findChild<QProgressBar*>()->setValue(500); });
            window.CancelGrading();
        });
        QVERIFY(window.StartGrading());
        QVERIFY(ended.wait(60000));
        QVERIFY(shot);

        window.SetSheetFile(kInputs + "/class.csv");
        QVERIFY(window.StartGrading());
        QVERIFY(ended.wait(60000));
        Shot(window, "class-after");

        // A student selected: the firmness of that student's grade beside
        // the table, sorted by the margin.
        QTableView* students = nullptr;
        for (QTableView* table : window.findChildren<QTableView*>())
            if (table->accessibleName() == QString::fromUtf8("学生"))
                students = table;
        QVERIFY(students);
        students->sortByColumn(4, Qt::AscendingOrder);
        students->selectRow(0);
        Shot(window, "class-student");

        // The same in a dark palette: every colour drawn from it.
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
        dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
        dark.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
        dark.setColor(QPalette::Mid, QColor(0x60, 0x60, 0x60));
        dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xa8));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        const QPalette light = window.palette();
        window.setPalette(dark);
        Shot(window, "class-dark");

        // A teaching team of three, one failing a node alone, graded with
        // the group's judgements.
        QVERIFY(window.SetJudgementsFiles(
            {kInputs + "/judgements.json", kInputs + "/decimals.json", kInputs + "/draft.json"},
            {2, 1, 1}));
        QVERIFY(window.StartGrading());
        QVERIFY(ended.wait(60000));
        Shot(window, "class-team-dark");
        window.setPalette(light);
        Shot(window, "class-team");
        window.setPalette(dark);

        // A file that fails the consistency test, as the window says so.
        QVERIFY(!window.OpenJudgementsFile(kInputs + "/draft.json"));
        Shot(window, "class-inconsistent-dark");
        window.setPalette(light);
        Shot(window, "class-inconsistent");
        QVERIFY2(m_failures.isEmpty(), qPrintable(m_failures.join('\n')));
    }
};

QTEST_MAIN(ClassWindowShots)
#include "ClassWindowShots.moc"
