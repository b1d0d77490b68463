// The printing tool run as a process on a timetable of the test's own, and its pages read back
// as a reader would: poppler's pdfinfo and pdftotext for the page and its words, pdftoppm for the
// picture, sampled for ink where each day's column stands.

#include "schedule/DaySlots.h"
#include "tests/support/TestCalendar.h"
#include "tests/support/TestMachine.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {
struct Result
{
    // -1 stands for a crash, a timeout or a program that could not be started.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the printing tool and the poppler programs alike, so one set of rules for failures holds
// for both.
Result run(const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Result result;
    // The result goes back with -1 and empty texts instead of ending the test program, and the
    // caller's own check fails. A program still running is killed by the destructor of QProcess.
    if (!process.waitForFinished(60000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The week's times: Saturday has fifteen bells, the other school days three each, Friday none.
QStringList saturdayTimes()
{
    QStringList times;
    // Bells are 25 minutes apart: bell 1 is at 07:25 and the last, bell 14, 350 minutes after
    // 07:00, at 12:50. The rows stored and the words looked for on the page both come from here,
    // so they agree.
    for (int bell = 0; bell < 15; ++bell)
        times.append(QTime(7, 0).addSecs(bell * 25 * 60).toString(QStringLiteral("HH:mm")));
    return times;
}

// Whether pdfinfo's page size is `width` x `height` points, give or take a point.
bool isPage(const QString& info, double width, double height)
{
    // pdfinfo gives points, 72 to the inch: 297 mm is 297 / 25.4 * 72 = 841.9. Text without such a
    // line, as after a failed run, gives false.
    const QRegularExpressionMatch size
        = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    return size.hasMatch() && qAbs(size.captured(1).toDouble() - width) < 1.5
        && qAbs(size.captured(2).toDouble() - height) < 1.5;
}

// The share of dark pixels in a part of the picture.
double ink(const QImage& image, const QRect& part)
{
    // right() and bottom() of a QRect are its last pixels, hence the <= in both loops. `part` must
    // lie inside the picture and hold at least one pixel, as its area is the divisor.
    int dark = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return double(dark) / (part.width() * part.height());
}
} // namespace

// The timetable is filled once, in initTestCase, and shared by the tests, which only print from
// it. A test that changed it would change the pages of the tests after it.
class tst_ZorvatPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void theWeekIsOneLandscapePageReadRightToLeft();
    void oneDayAndOneSpecialTimetableStandOnAPage_data();
    void oneDayAndOneSpecialTimetableStandOnAPage();
    void badRequestsAreExplained_data();
    void badRequestsAreExplained();

private:
    TestMachine m_machine;
    // The PDF files and the picture go here; the folder is removed with this object.
    QTemporaryDir m_out;
};

void tst_ZorvatPrint::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the test functions, so a missing
    // program is reported once, with its remedy.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QFAIL("pdftoppm is missing: scripts/install-deps.sh installs poppler-utils");
    m_machine.createDatabase();
    const QStringList saturday = saturdayTimes();
    // The time at index 0 goes to the row with sw1=1, and the single arg(row + 1) fills both
    // places of %2. UPDATE changes only rows that are already there, so the database must be
    // created first.
    for (int row = 0; row < saturday.size(); ++row)
        m_machine.execSql(QStringLiteral("UPDATE sabt SET ta3='%1:00', sw2='الحصة %2' WHERE sw1=%2")
                              .arg(saturday.at(row))
                              .arg(row + 1));
    // Sunday to Thursday: slots 5 to 1.
    for (qint16 slot = 1; slot <= 5; ++slot) {
        // The hour 8 + slot tells the days apart: slot 5, Sunday, gets 13:10, 13:20 and 13:30, and
        // slot 1, Thursday, 09:10 to 09:30.
        for (int row = 1; row <= 3; ++row)
            m_machine.execSql(QStringLiteral("UPDATE %1 SET ta3='%2', sw2='الفسحة' WHERE sw1=%3")
                                  .arg(DaySlots::tableName(slot))
                                  .arg(QTime(8 + slot, row * 10).toString(QStringLiteral("HH:mm:ss")))
                                  .arg(row));
    }
    TestCalendar calendar(m_machine.databaseFile());
    // The special days below refer to this timetable by the id returned here, so it is added
    // before them.
    const qint64 exams = calendar.addTimetable(QStringLiteral("اختبارات"),
                                               { { QStringLiteral("08:00:00"), QStringLiteral("الاختبار") },
                                                 { QStringLiteral("10:30:00"), QStringLiteral("الانصراف") } });
    // Within the school year of whatever day the tool runs.
    const QDate today = QDate::currentDate();
    calendar.addDayOff(today.addDays(3), today.addDays(6), QStringLiteral("عيد الفطر"));
    // The first exam day, ten days from today, is looked for again on the printed exam page;
    // change both together.
    calendar.addSpecialDays(today.addDays(10), today.addDays(12), exams, QStringLiteral("اختبارات الفصل"));
}

void tst_ZorvatPrint::theWeekIsOneLandscapePageReadRightToLeft()
{
    // No display and no platform named: the tool draws offscreen by itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(QLatin1String(name));
    const QString pdf = m_out.filePath(QStringLiteral("week.pdf"));
    const Result made = run(QStringLiteral(ZORVAT_PRINT_PATH),
                            { QStringLiteral("--timetable"), m_machine.databaseFile(), pdf }, environment);
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));

    const Result info = run(QStringLiteral("pdfinfo"), { pdf });
    // The line end in the pattern keeps a count such as 12 from passing for 1.
    QVERIFY2(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info.out));
    // A4 across: 297 x 210 mm.
    QVERIFY2(isPage(info.out, 841.9, 595.3), qPrintable(info.out));

    // Arabic letters may be extracted from a PDF as presentation forms, one code for each joined
    // shape. Normalization form KC turns them back into plain letters, without which the words
    // below would not match.
    const QString text
        = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }).out.normalized(QString::NormalizationForm_KC);
    for (const QString& time : saturdayTimes())
        QVERIFY2(text.contains(time), qPrintable(time));
    // Thursday's first bell and Sunday's last. Neither is among Saturday's times, as 09:30 would
    // be, so finding them shows that other days were printed too.
    for (const char* time : { "09:10", "13:30" })
        QVERIFY2(text.contains(QLatin1String(time)), time);
    // The exam timetable's days are listed below the week.
    QVERIFY2(text.contains(QStringLiteral("اختبارات")), qPrintable(text));

    // The name has no suffix because pdftoppm adds .png, and -singlefile keeps a page number out
    // of it, which gives week.png. At 60 dots to the inch the page is about 702 x 496 pixels.
    const QString picture = m_out.filePath(QStringLiteral("week"));
    QCOMPARE(run(QStringLiteral("pdftoppm"),
                 { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                   pdf, picture })
                 .exitCode,
             0);
    const QImage page(picture + QStringLiteral(".png"));
    // QImage does not fail on a file it cannot load; it becomes a null image.
    QVERIFY(!page.isNull());
    QVERIFY(page.width() > page.height());
    QVERIFY(ink(page, page.rect()) > 0.01);
    // Seven columns between the margins (10 mm of 297 each side). Saturday, with five times the
    // bells of any other day, is the rightmost; Friday, with none, the leftmost.
    const double margin = page.width() * 10.0 / 297.0;
    const double columnWidth = (page.width() - 2 * margin) / 7;
    QList<double> columns;
    // Index 0 is the leftmost column. At 702 pixels a column is about 93 wide and its sample 89,
    // drawn in by two pixels or so at both sides to leave out ink on the border with its
    // neighbour. The sample starts a quarter down the page and is a third of it high.
    for (int index = 0; index < 7; ++index)
        columns.append(ink(
            page,
            QRect(int(margin + index * columnWidth + 2), page.height() / 4, int(columnWidth) - 4, page.height() / 3)));
    QStringList shares;
    for (const double share : columns)
        shares.append(QString::number(share, 'f', 3));
    // The maximum is sought among the first six columns, leaving out Saturday itself.
    QVERIFY2(columns.last() > 2 * *std::max_element(columns.begin(), columns.end() - 1),
             qPrintable(QStringLiteral("ink from left to right: ") + shares.join(QLatin1Char(' '))));
    // Another column may be as empty as Friday's, but none emptier.
    QCOMPARE(columns.first(), *std::min_element(columns.begin(), columns.end()));
}

void tst_ZorvatPrint::oneDayAndOneSpecialTimetableStandOnAPage_data()
{
    // The column types must be those that QFETCH names in the test itself.
    QTest::addColumn<QStringList>("choice");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("Saturday by its table name") << QStringList { "--day", "sabt" } << saturdayTimes();
    // 13:10 and 13:30 are the first and last bells that initTestCase gave to slot 5.
    QTest::newRow("Sunday by its Arabic name") << QStringList { "--day", "الأحد" } << QStringList { "13:10", "13:30" };
    QTest::newRow("the exam timetable with its days, in Gregorian dates")
        << QStringList { "--special", "اختبارات", "--gregorian" }
        << QStringList { "08:00", "10:30", QDate::currentDate().addDays(10).toString(QStringLiteral("yyyy/MM/dd")) };
}

void tst_ZorvatPrint::oneDayAndOneSpecialTimetableStandOnAPage()
{
    QFETCH(QStringList, choice);
    QFETCH(QStringList, words);
    const QString pdf = m_out.filePath(QStringLiteral("one.pdf"));
    const Result made = run(QStringLiteral(ZORVAT_PRINT_PATH),
                            choice + QStringList { QStringLiteral("--timetable"), m_machine.databaseFile(), pdf });
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    const QString info = run(QStringLiteral("pdfinfo"), { pdf }).out;
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A4 upright.
    QVERIFY2(isPage(info, 595.3, 841.9), qPrintable(info));
    const QString text
        = run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }).out.normalized(QString::NormalizationForm_KC);
    // A miss prints the whole extracted text, which shows whether the word is absent or was only
    // extracted in another form.
    for (const QString& word : words)
        QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" not in:\n") + text));
}

void tst_ZorvatPrint::badRequestsAreExplained_data()
{
    // The code is 2 when the command line is incomplete, and 1 when it is understood but cannot be
    // carried out.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("no output named") << QStringList { "--day", "sabt" } << 2 << "الاستعمال";
    QTest::newRow("a day that is none") << QStringList { "--day", "yawm", "x.pdf" } << 1 << "لا يوجد يوم باسم «yawm»";
    // The message has to list the special timetables that do exist, here the one added in
    // initTestCase.
    QTest::newRow("a special timetable that is none")
        << QStringList { "--special", "رمضان", "x.pdf" } << 1 << "الجداول الخاصة في الملف: اختبارات";
    QTest::newRow("a timetable file that is missing")
        << QStringList { "--timetable", "/nonexistent/zvt20.mdb", "x.pdf" } << 1 << "cannot read the timetable";
    QTest::newRow("an output folder that is missing")
        << QStringList { "/nonexistent/week.pdf" } << 1 << "لم يكتب ملف PDF";
}

void tst_ZorvatPrint::badRequestsAreExplained()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // The row of the missing timetable brings its own option and is left alone. The others get a
    // good timetable, so that the fault in the row is the one reported.
    if (!arguments.contains(QStringLiteral("--timetable")))
        arguments = QStringList { QStringLiteral("--timetable"), m_machine.databaseFile() } + arguments;
    const Result result = run(QStringLiteral(ZORVAT_PRINT_PATH), arguments);
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    // The tool inherits the working directory of the test, so a relative x.pdf would turn up here.
    QVERIFY(!QFile::exists(QStringLiteral("x.pdf")));
}

QTEST_GUILESS_MAIN(tst_ZorvatPrint)
#include "tst_ZorvatPrint.moc"
