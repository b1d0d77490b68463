// The settings file's format: what odd files read as, which line a damaged file is refused at,
// and what a file written back keeps.

#include "settings/RegistryFile.h"

#include <QtTest>

namespace {
// One line per key and per value: "[Key\Path]" and "  name = type data".
QStringList describe(const RegistryFile& file)
{
    // Keys and values are listed in the order the store holds them, so comparing two such lists
    // checks order, spelling, types and data at once.
    QStringList lines;
    for (const RegistryFile::Key& key : file.keys()) {
        lines.append(QLatin1Char('[') + key.path + QLatin1Char(']'));
        for (const RegistryFile::Value& value : key.values) {
            QString data;
            switch (value.type) {
            case RegistryFile::Value::Type::Text:
                data = QLatin1String("text ") + value.text;
                break;
            case RegistryFile::Value::Type::DWord:
                // The number is shown in decimal: dword:0000001E in a file reads here as "dword
                // 30".
                data = QLatin1String("dword ") + QString::number(value.dword);
                break;
            case RegistryFile::Value::Type::Binary:
                // toHex(',') writes lower-case digits with a comma between bytes, so 0A,ff becomes
                // "0a,ff" and no bytes at all leave "hex " with nothing after it.
                data = QLatin1String("hex ") + QString::fromLatin1(value.bytes.toHex(','));
                break;
            case RegistryFile::Value::Type::Other:
                data = QStringLiteral("hex(%1) ").arg(value.otherType) + QString::fromLatin1(value.bytes.toHex(','));
                break;
            }
            // Passing both strings to one arg() call fills them in together, so a "%1" or "%2"
            // inside a name or its data would not be taken for a place marker.
            lines.append(QStringLiteral("  %1 = %2").arg(value.name, data));
        }
    }
    return lines;
}

// [Software] is listed although the rows below mostly name only [Software\Zorvat]: reading a
// section also creates the keys above it.
const QStringList ZorvatKey = { "[Software]", "[Software\\Zorvat]", "  Test = text ddd", "  adad = text 3" };
} // namespace

// Qt Test runs each test once for every row its _data function adds, and QFETCH picks the columns
// by name, so a column and the variable that fetches it must be spelled alike. The tests work on
// bytes in memory and need no settings file on disk. They cover what parse() accepts, how it words
// a refusal, what serialize() writes back, and the lookup and removal of keys.
class tst_RegistryFile : public QObject
{
    Q_OBJECT

private slots:
    void oddFilesRead_data();
    void oddFilesRead();
    void damagedFilesAreRefusedAtTheirLine_data();
    void damagedFilesAreRefusedAtTheirLine();
    void eachRefusedLineSaysWhatIsWrongWithIt_data();
    void eachRefusedLineSaysWhatIsWrongWithIt();
    void aFileWrittenBackKeepsItsCommentsAndValues_data();
    void aFileWrittenBackKeepsItsCommentsAndValues();
    void changedValuesKeepTheCommentsAboveThem();
    void aLargeFileReadsInFull();
    void aKeyTreeIsRemovedWhole();
    void keyPathsThatTheFileCannotHold_data();
    void keyPathsThatTheFileCannotHold();
};

void tst_RegistryFile::oddFilesRead_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("read");

    const QByteArray lines = "[Software\\Zorvat]|\"Test\"=\"ddd\"|\"adad\"=\"3\"|";
    // The bars in the text above stand for line ends. replace() changes the array it is called on,
    // so each row works on a copy.
    auto withEnds = [&](const QByteArray& end) { return QByteArray(lines).replace('|', end); };
    QTest::newRow("line ends LF") << withEnds("\n") << ZorvatKey;
    QTest::newRow("line ends CRLF") << withEnds("\r\n") << ZorvatKey;
    QTest::newRow("line ends CR alone, as old Mac editors write them") << withEnds("\r") << ZorvatKey;
    // The three lines end in CRLF, CR and LF in turn, so the kind of line end cannot be settled
    // once from the first line.
    QTest::newRow("line ends of all three kinds in one file")
        << QByteArray("[Software\\Zorvat]\r\n\"Test\"=\"ddd\"\r\"adad\"=\"3\"\n") << ZorvatKey;
    QTest::newRow("a UTF-8 byte order mark before the first line") << "\xEF\xBB\xBF" + withEnds("\n") << ZorvatKey;
    QTest::newRow("a byte order mark and CRLF, as Windows Notepad saves it")
        << "\xEF\xBB\xBF" + withEnds("\r\n") << ZorvatKey;
    QTest::newRow("a byte order mark before a comment line")
        << "\xEF\xBB\xBF; settings\n" + withEnds("\n") << ZorvatKey;
    // Only the final LF is cut off, so the last value ends with the data itself.
    QTest::newRow("no line end after the last line") << withEnds("\n").chopped(1) << ZorvatKey;
    // A line of blanks alone and a lone semicolon are both accepted here, whereas blanks around a
    // value or before a comment are refused further down.
    QTest::newRow("comments and blank lines between the lines")
        << QByteArray("; Zorvat\n\n[Software\\Zorvat]\n; the marker\n\"Test\"=\"ddd\"\n   \n;\n\"adad\"=\"3\"\n; end\n")
        << ZorvatKey;
    // If a CR did not end the line, the comment would run on to the end of the data and the store
    // would come out empty.
    QTest::newRow("a comment line in a CR file stays one line")
        << QByteArray("; Zorvat\r[Software\\Zorvat]\r\"Test\"=\"ddd\"\r\"adad\"=\"3\"\r") << ZorvatKey;
    QTest::newRow("an empty file is an empty store") << QByteArray() << QStringList();
    QTest::newRow("a file of comments only is an empty store") << QByteArray("; nothing yet\n\n") << QStringList();
    // Value names match whatever their case. The later line replaces both the data and the
    // spelling, but keeps the place of the first: TEST still stands before adad.
    QTest::newRow("a value given twice keeps the later one")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"old\"\n\"adad\"=\"3\"\n\"TEST\"=\"ddd\"\n")
        << QStringList { "[Software]", "[Software\\Zorvat]", "  TEST = text ddd", "  adad = text 3" };
    // Key names ignore case as well. The second section adds to the key already there, which keeps
    // its first spelling and its place before [Software\Other].
    QTest::newRow("a key in two sections holds the values of both")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n[Software\\Other]\n[software\\zorvat]\n\"adad\"=\"3\"\n")
        << QStringList { "[Software]", "[Software\\Zorvat]", "  Test = text ddd", "  adad = text 3",
                         "[Software\\Other]" };
    // 0000001E is 1 * 16 + 14 = 30. An empty hex: is a valid binary of no bytes, and the 7 in
    // hex(7) is kept as the number of the type.
    QTest::newRow("numbers with upper-case hex digits, binaries and other types")
        << QByteArray("[K]\n\"d\"=dword:0000001E\n\"b\"=hex:0A,ff\n\"e\"=hex:\n\"m\"=hex(7):61,00\n")
        << QStringList { "[K]", "  d = dword 30", "  b = hex 0a,ff", "  e = hex ", "  m = hex(7) 61,00" };
    // The root has an empty path and @ gives a value with an empty name. The expected line
    // therefore starts with three blanks: two of indent and the one before the equals sign.
    QTest::newRow("the root's own section and its unnamed value")
        << QByteArray("[]\n@=\"top\"\n") << QStringList { "[]", "   = text top" };
}

void tst_RegistryFile::oddFilesRead()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, read);

    RegistryFile file;
    QString error;
    // On failure the parser's own message is printed, which names the line it stopped at.
    QVERIFY2(RegistryFile::parse(data, &file, &error), qPrintable(error));
    QCOMPARE(describe(file), read);
}

void tst_RegistryFile::damagedFilesAreRefusedAtTheirLine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("refusal");

    const QByteArray key = "[Software\\Zorvat]\n";
    // The blank and seven digits make eight characters, and so do the plus sign and seven digits
    // of the next row, so counting characters alone would let both through.
    QTest::newRow("a number with a blank in place of a digit") << key + "\"modh\"=dword: 000001e\n"
                                                               << QStringLiteral("السطر 2: في السطر مسافة");
    QTest::newRow("a number with a plus sign") << key + "\"modh\"=dword:+000001e\n" << QStringLiteral("السطر 2");
    QTest::newRow("a number of seven digits") << key + "\"modh\"=dword:000001e\n" << QStringLiteral("السطر 2");
    QTest::newRow("a number of nine digits") << key + "\"modh\"=dword:0000001e0\n" << QStringLiteral("السطر 2");
    // The first byte is complete and the second has one digit, so the data is refused as a whole
    // and not shortened to 01.
    QTest::newRow("a binary cut off inside its last byte") << key + "\"b\"=hex:01,0\n" << QStringLiteral("السطر 2");
    QTest::newRow("a binary ending in a comma") << key + "\"b\"=hex:01,\n" << QStringLiteral("السطر 2");
    QTest::newRow("a binary with blanks") << key + "\"b\"=hex:01, 02\n" << QStringLiteral("السطر 2");
    QTest::newRow("a binary byte that is not hex") << key + "\"b\"=hex:1g\n" << QStringLiteral("السطر 2");
    QTest::newRow("another type without its number") << key + "\"m\"=hex():61\n" << QStringLiteral("السطر 2");
    // A good value comes first, which puts the refused line at 3.
    QTest::newRow("the delete form of a key") << key + "\"Test\"=\"ddd\"\n[-Software\\Zorvat\\Ports]\n"
                                              << QStringLiteral("السطر 3: سطر حذف مفتاح");
    QTest::newRow("the delete form of a value") << key + "\"Test\"=-\n" << QStringLiteral("السطر 2");
    QTest::newRow("a section named with the machine root")
        << QByteArray("[HKEY_LOCAL_MACHINE\\Software\\Zorvat]\n\"Test\"=\"ddd\"\n")
        << QStringLiteral("السطر 1: اسم المفتاح يبدأ باسم الجذر");
    // The comment counts as a line, and the root's name is recognised in small letters too.
    QTest::newRow("the machine root alone as a section")
        << QByteArray("; exported\n[hkey_local_machine]\n") << QStringLiteral("السطر 2: اسم المفتاح يبدأ باسم الجذر");
    QTest::newRow("a section named with the short root name")
        << QByteArray("[HKLM\\Software\\Zorvat]\n") << QStringLiteral("السطر 1: اسم المفتاح يبدأ باسم الجذر");
    QTest::newRow("an unfinished section") << QByteArray("[Software\\Zorvat\n") << QStringLiteral("السطر 1");
    // In the file these are two backslashes in a row, which leave an empty name between them.
    QTest::newRow("an empty name inside a key path")
        << QByteArray("[Software\\\\Zorvat]\n") << QStringLiteral("السطر 1: اسم مفتاح غير صالح");
    QTest::newRow("a value before any section") << QByteArray("\"Test\"=\"ddd\"\n") << QStringLiteral("السطر 1");
    QTest::newRow("lines ending in CR alone are counted one by one")
        << QByteArray("; a\r[K]\r\"x\"=\"1\"\rbroken\r") << QStringLiteral("السطر 4");
    // The blank line counts too: comment, blank, section, broken line make 4. Counting CR and LF
    // separately would give 7.
    QTest::newRow("lines ending in CRLF are counted once each")
        << QByteArray("; a\r\n\r\n[K]\r\nbroken\r\n") << QStringLiteral("السطر 4");
    QTest::newRow("a byte order mark does not count as a line")
        << QByteArray("\xEF\xBB\xBF[K]\nbroken\n") << QStringLiteral("السطر 2");
    // The byte 0xFF cannot occur in UTF-8. This refusal concerns the text as a whole, so it starts
    // without a line number.
    QTest::newRow("text that is not UTF-8") << key + "\"x\"=\"\xff\"\n" << QStringLiteral("نصه ليس بترميز UTF-8");
    // The length has to be given because the text contains zero bytes, at the first of which the
    // array would otherwise end: 2 bytes of mark and 5 characters of 2 bytes make 12.
    QTest::newRow("text in UTF-16, as regedit exports it")
        << QByteArray("\xFF\xFE[\0K\0]\0\r\0\n\0", 12) << QStringLiteral("نصه ليس بترميز UTF-8");
}

void tst_RegistryFile::damagedFilesAreRefusedAtTheirLine()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, refusal);

    RegistryFile file;
    QString error;
    QVERIFY(!RegistryFile::parse(data, &file, &error));
    // Comparing only the beginning lets a row name just the line where the reason does not matter
    // to it.
    QVERIFY2(error.startsWith(refusal), qPrintable(error));
}

void tst_RegistryFile::eachRefusedLineSaysWhatIsWrongWithIt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");

    const QByteArray key = "[Software\\Zorvat]\n\"Test\"=\"ddd\"\n";
    const QString spaces = QStringLiteral(
        "السطر 3: في السطر مسافة خارج علامات التنصيص، فاحذفها: يُكتب السطر بلا مسافات، مثل \"adad\"=\"3\"");
    const QString backslash
        = QStringLiteral("السطر 3: في النص شرطة مائلة \\ وحدها: تُكتب داخل علامات التنصيص مضاعفة، مثل \"C:\\\\temp\"");
    const QString notAValue = QStringLiteral("السطر 3: ليس قيمة تحت مفتاح");

    QTest::newRow("a blank after a value") << key + "\"adad\"=\"3\" \n"
                                           << QStringLiteral("السطر 3: في آخر السطر مسافة، فاحذفها");
    QTest::newRow("a tab after a number") << key + "\"adad\"=dword:00000003\t\n"
                                          << QStringLiteral("السطر 3: في آخر السطر مسافة، فاحذفها");
    QTest::newRow("a blank after a section")
        << QByteArray("[Software\\Zorvat] \n") << QStringLiteral("السطر 1: في آخر السطر مسافة، فاحذفها");
    QTest::newRow("an indented value") << key + "  \"adad\"=\"3\"\n"
                                       << QStringLiteral("السطر 3: في أول السطر مسافة، فاحذفها");
    // The line is named as indented, not as something outside a section, although no section has
    // been read yet.
    QTest::newRow("an indented section before any other")
        << QByteArray("\t[Software\\Zorvat]\n") << QStringLiteral("السطر 1: في أول السطر مسافة، فاحذفها");
    QTest::newRow("an indented comment") << key + " ; three rings\n"
                                         << QStringLiteral("السطر 3: في أول السطر مسافة، فاحذفها");
    QTest::newRow("blanks on both sides") << key + " \"adad\"=\"3\" \n"
                                          << QStringLiteral("السطر 3: في أول السطر وآخره مسافات، فاحذفها");
    // With two things wrong, the missing quote is reported and the indent is not: removing the
    // blanks would still leave a line that cannot be read.
    QTest::newRow("an indented line that is broken besides names what breaks it") << key
            + "  \"adad\"=\"3\n" << QStringLiteral("السطر 3: لا توجد علامة التنصيص \" التي تغلق النص");
    QTest::newRow("blanks around the equals sign") << key + "\"adad\" = \"3\"\n" << spaces;
    QTest::newRow("a blank after the equals sign") << key + "\"adad\"= \"3\"\n" << spaces;
    QTest::newRow("a blank inside a number") << key + "\"modh\"=dword:0000 001e\n" << spaces;
    QTest::newRow("a blank between bytes") << key + "\"b\"=hex:01, 02\n" << spaces;
    // Key and value names ignore case, but the words for the types do not.
    QTest::newRow("the type in capitals") << key + "\"adad\"=DWORD:00000003\n"
                                          << QStringLiteral("السطر 3: نوع القيمة يُكتب بحروف صغيرة: dword:");
    QTest::newRow("the binary type in capitals") << key + "\"b\"=Hex:01\n"
                                                 << QStringLiteral("السطر 3: نوع القيمة يُكتب بحروف صغيرة: hex:");
    // 000001e has seven digits, and the message gives that count.
    QTest::newRow("a number of seven digits")
        << key + "\"modh\"=dword:000001e\n"
        << QStringLiteral("السطر 3: عدد خانات الرقم بعد dword: هو 7، ويجب أن يكون 8 بالضبط، مثل dword:00000003");
    QTest::newRow("a number of nine digits")
        << key + "\"modh\"=dword:0000001e0\n"
        << QStringLiteral("السطر 3: عدد خانات الرقم بعد dword: هو 9، ويجب أن يكون 8 بالضبط، مثل dword:00000003");
    QTest::newRow("a number written in decimal, as in the options panel")
        << key + "\"adad\"=dword:3\n"
        << QStringLiteral("السطر 3: عدد خانات الرقم بعد dword: هو 1، ويجب أن يكون 8 بالضبط، مثل dword:00000003");
    // +000001e has the right length of eight, so the message has to speak of the characters and
    // not of their count.
    QTest::newRow("a number with a sign")
        << key + "\"modh\"=dword:+000001e\n"
        << QStringLiteral("السطر 3: الرقم بعد dword: يُكتب بالأرقام 0 إلى 9 والحروف a إلى f وحدها، مثل dword:0000001e");
    QTest::newRow("a path with single backslashes") << key + "\"SoundFile\"=\"C:\\temp\\bell.wav\"\n" << backslash;
    // The file holds "C:\" here. The backslash comes right before the closing quote, yet the
    // message must name the backslash and not a missing quote.
    QTest::newRow("a path ending in a single backslash") << key + "\"SoundFile\"=\"C:\\\"\n" << backslash;
    QTest::newRow("a single backslash in a value's name") << key + "\"a\\b\"=\"1\"\n" << backslash;
    QTest::newRow("an unfinished text") << key + "\"adad\"=\"3\n"
                                        << QStringLiteral("السطر 3: لا توجد علامة التنصيص \" التي تغلق النص");
    // The text already ends at the quote before hi, so what follows counts as surplus. The message
    // tells how to write a quote inside a text.
    QTest::newRow("a quote inside a text")
        << key + "\"msg\"=\"say \"hi\"\"\n"
        << QStringLiteral("السطر 3: بعد علامة التنصيص التي تغلق النص كلام زائد؛ علامة التنصيص داخل النص تُكتب \\\"");
    QTest::newRow("a value without its equals sign") << key + "\"adad\"\n"
                                                     << QStringLiteral("السطر 3: بعد اسم القيمة يجب أن تأتي علامة =");
    QTest::newRow("a number without its type") << key
            + "\"adad\"=3\n" << QStringLiteral("السطر 3: القيمة بعد = ليست نصًا بين علامتي تنصيص، ولا dword: ولا hex:");
    QTest::newRow("the delete form of a value") << key
            + "\"adad\"=-\n" << QStringLiteral("السطر 3: سطر حذف قيمة (=-) لا يصلح في ملف الإعدادات");
    QTest::newRow("bytes of one digit")
        << key + "\"b\"=hex:1,2\n"
        << QStringLiteral("السطر 3: بعد hex: يُكتب كل بايت بخانتين، وبين كل بايتين فاصلة، مثل hex:01,02");
    QTest::newRow("another type without its number") << key
            + "\"m\"=hex():61\n" << QStringLiteral("السطر 3: بعد hex( يُكتب رقم النوع ثم ):، مثل hex(7):61,00");
    // Both header forms get the same message, so it is shared by the two rows below.
    const QString header = QStringLiteral(
        "السطر 1: سطر العنوان الذي يكتبه regedit في أول ما يصدّره لا يصلح في ملف الإعدادات: احذف السطر");
    QTest::newRow("the header of a regedit export") << "Windows Registry Editor Version 5.00\r\n\r\n" + key << header;
    QTest::newRow("the header of an old regedit export") << "REGEDIT4\n\n" + key << header;
    QTest::newRow("a line that is no value at all") << key + "star1 False\n" << notAValue;
    // The line itself is well formed; it is refused only because no section came before it to hold
    // the value.
    QTest::newRow("a good value before any section")
        << QByteArray("\"Test\"=\"ddd\"\n") << QStringLiteral("السطر 1: ليس قيمة تحت مفتاح");
    const QString utf16
        = QStringLiteral("نصه ليس بترميز UTF-8 بل بترميز UTF-16 كما يحفظه regedit: احفظه من جديد بترميز UTF-8");
    const QString utf16Text = QStringLiteral("[Software\\Zorvat]\r\n\"Test\"=\"ddd\"\r\n");
    // utf16() gives the characters in the byte order of the machine, two bytes each, hence size()
    // * 2 for the length.
    const QByteArray littleEndian(reinterpret_cast<const char*>(utf16Text.utf16()), utf16Text.size() * 2);
    QByteArray bigEndian = littleEndian;
    // Swapping the two bytes of each character turns 5B 00, the opening bracket, into 00 5B. The
    // condition i + 1 < size() keeps the second index inside the array.
    for (qsizetype i = 0; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    // Plain Latin text in UTF-16 without a mark is also valid UTF-8, only with a zero byte beside
    // each letter. A check of the encoding alone would not catch these two rows.
    QTest::newRow("UTF-16 without its byte order mark") << littleEndian << utf16;
    QTest::newRow("big-endian UTF-16 without its byte order mark") << bigEndian << utf16;
    QTest::newRow("UTF-16 with its byte order mark") << "\xFF\xFE" + littleEndian << utf16;
    // One stray byte must not bring up the advice about UTF-16, so the message ends after its
    // first statement.
    QTest::newRow("text that is not UTF-8 but no UTF-16 either") << key + "\"x\"=\"\xff\"\n"
                                                                 << QStringLiteral("نصه ليس بترميز UTF-8");
}

void tst_RegistryFile::eachRefusedLineSaysWhatIsWrongWithIt()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);

    RegistryFile file;
    QString refusal;
    QVERIFY(!RegistryFile::parse(data, &file, &refusal));
    // The whole message is compared, so a change of wording in the parser has to be repeated in
    // the table.
    QCOMPARE(refusal, error);
}

void tst_RegistryFile::aFileWrittenBackKeepsItsCommentsAndValues_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("written");

    // This is the form serialize() gives a file without comments of its own: the program's first
    // line, then each key as a section with a blank line before it, parents included.
    const QByteArray ours = "; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)\n\n[Software]\n\n[Software\\Zorvat]\n"
                            "\"Test\"=\"ddd\"\n\"adad\"=\"3\"\n";
    QTest::newRow("a file the program wrote comes back byte for byte") << ours << ours;
    // It has its own opening comment, comments above single values, blank lines inside a section
    // and a comment after the last value, so each place where a comment can stand is tried.
    const QByteArray commented = "; Settings of the school, kept by the caretaker\n\n[Software\\Zorvat]\n"
                                 "; the marker of the first run\n\"Test\"=\"ddd\"\n\n; three rings\n\"adad\"=\"3\"\n"
                                 "\n[Software\\Zorvat\\Ports]\n; the USB adapter\n\"COM1\"=\"/dev/ttyUSB0\"\n; end\n";
    // Writing back adds only the missing parent section. The closing bracket in the search text
    // keeps the [Software\Zorvat\Ports] section, which also follows a blank line, from being
    // changed as well.
    const QByteArray withParent
        = QByteArray(commented).replace("\n\n[Software\\Zorvat]", "\n\n[Software]\n\n[Software\\Zorvat]");
    QTest::newRow("comments and blank lines stay where they were") << commented << withParent;
    // The mark and the CR characters are not kept, so the result is the same as for the plain LF
    // file above.
    QTest::newRow("CRLF and a byte order mark are written as plain LF lines")
        << "\xEF\xBB\xBF" + QByteArray(commented).replace("\n", "\r\n") << withParent;
    // With no opening comment to keep, the program's line is put in front and the parent section
    // is added, which gives exactly the text in ours.
    QTest::newRow("a file of sections alone gets the program's first line")
        << QByteArray("[Software\\Zorvat]\n\"Test\"=\"ddd\"\n\"adad\"=\"3\"\n") << ours;
}

void tst_RegistryFile::aFileWrittenBackKeepsItsCommentsAndValues()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, written);

    RegistryFile file;
    QString error;
    QVERIFY2(RegistryFile::parse(data, &file, &error), qPrintable(error));
    // The output is compared as bytes, so a changed blank line or line end fails too.
    QCOMPARE(file.serialize(), written);
}

void tst_RegistryFile::changedValuesKeepTheCommentsAboveThem()
{
    RegistryFile file;
    QString error;
    // The comment above adad belongs to that value, while "; end" follows the last one. The
    // changes below must keep the first with its value and the second at the end of the file.
    QVERIFY(RegistryFile::parse("[Software\\Zorvat]\n; rings per bell\n\"adad\"=\"3\"\n; end\n", &file, &error));
    RegistryFile::Key* key = file.findKey(QStringLiteral("software\\zorvat"));
    QVERIFY(key);
    RegistryFile::findValue(*key, QStringLiteral("adad"))->text = QStringLiteral("4");
    // The fields are filled by position, beginning with name, type and text, so this line depends
    // on the order in which Value declares them.
    key->values.append(RegistryFile::Value {
        QStringLiteral("modh"), RegistryFile::Value::Type::Text, QStringLiteral("20"), 0, {}, 0, {} });
    file.createKey(QStringLiteral("Software\\Zorvat\\Ports"));
    // The changed value keeps its comment, the added one follows it without a comment, and "; end"
    // moves behind the new section. That section is written although it holds no values.
    QCOMPARE(file.serialize(),
             QByteArray("; Zorvat machine-wide settings (HKEY_LOCAL_MACHINE)\n\n[Software]\n\n[Software\\Zorvat]\n"
                        "; rings per bell\n\"adad\"=\"4\"\n\"modh\"=\"20\"\n\n[Software\\Zorvat\\Ports]\n; end\n"));
}

void tst_RegistryFile::aLargeFileReadsInFull()
{
    // About 1 MB: 13,000 values under one key and 2,000 keys of one value each.
    QByteArray data = "[Software\\Zorvat\\Big]\n";
    // The number is repeated at the end of the text, so data that landed under the wrong name
    // would be noticed. The line for 12999 takes 81 bytes.
    for (int i = 0; i < 13000; ++i)
        data += "\"value" + QByteArray::number(i) + "\"=\"" + QByteArray(60, 'x') + QByteArray::number(i) + "\"\n";
    for (int i = 0; i < 2000; ++i)
        data += "[Software\\Zorvat\\Key" + QByteArray::number(i) + "]\n\"v\"=dword:0000001e\n";
    // Makes sure the data stays as large as the test means it to be if the loops above are
    // changed.
    QVERIFY(data.size() > 1000000);

    RegistryFile file;
    QString error;
    QVERIFY2(RegistryFile::parse(data, &file, &error), qPrintable(error));
    const RegistryFile::Key* big = file.findKey(QStringLiteral("Software\\Zorvat\\Big"));
    QVERIFY(big);
    QCOMPARE(big->values.size(), 13000);
    // Looked up in capitals and at the very end of the list, so this checks the match without case
    // as well as the last value read.
    QCOMPARE(RegistryFile::findValue(*big, QStringLiteral("VALUE12999"))->text,
             QString(60, QLatin1Char('x')) + QStringLiteral("12999"));
    // The 2,000 numbered keys and Big make 2,001.
    QCOMPARE(file.subKeys(QStringLiteral("Software\\Zorvat")).size(), 2001);
    // dword:0000001e is 30, and the u makes the expected number unsigned like the stored one.
    QCOMPARE(file.findKey(QStringLiteral("software\\zorvat\\key1999"))->values.first().dword, 30u);
}

void tst_RegistryFile::aKeyTreeIsRemovedWhole()
{
    RegistryFile file;
    QString error;
    // Only three sections are written, but A, A\B and A\B\D come into being as their parents.
    QVERIFY(RegistryFile::parse("[A\\B\\C]\n[A\\BC]\n[A\\B\\D\\E]\n", &file, &error));
    // The path is given in small letters and still has to find A\B.
    QVERIFY(file.removeTree(QStringLiteral("a\\b")));
    QStringList left;
    for (const RegistryFile::Key& key : file.keys())
        left.append(key.path);
    // A\BC stays although its path begins with the letters A\B: only the key itself and paths that
    // go on with a backslash belong to the tree. A stays although no section named it. The extra
    // parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(left, (QStringList { "A", "A\\BC" }));
    QVERIFY(file.findKey(QStringLiteral("A\\BC")));
    // A\B\D had no section of its own, but it must go with the tree like the keys that were
    // written out.
    QVERIFY(!file.findKey(QStringLiteral("A\\B\\D")));
    // Nothing is left under that path, so a second removal reports false.
    QVERIFY(!file.removeTree(QStringLiteral("A\\B")));
}

void tst_RegistryFile::keyPathsThatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("valid");
    // The empty path is valid because the file can write the root as the section [].
    QTest::newRow("the root itself") << "" << true;
    QTest::newRow("the settings key") << "Software\\Zorvat" << true;
    // The first name of the path is compared as a whole, so a longer name that merely starts with
    // a root's letters is allowed.
    QTest::newRow("a key whose name only begins like a root") << "HKEY_LOCAL_MACHINESoftwareZorvat" << true;
    QTest::newRow("a key under a root's name") << "HKEY_LOCAL_MACHINE\\Software" << false;
    // Root names are refused in any case of letters, just as parse() refuses [hkey_local_machine].
    QTest::newRow("a root's name alone") << "hkey_current_user" << false;
    QTest::newRow("two backslashes in a row") << "Software\\\\Zorvat" << false;
    // The backslash at the end leaves an empty last name, as two in a row leave an empty one in
    // the middle.
    QTest::newRow("a trailing backslash") << "Software\\" << false;
    // A section has to fit on one line, so a path with a line break could not be read back.
    QTest::newRow("a line break") << "Software\nZorvat" << false;
}

void tst_RegistryFile::keyPathsThatTheFileCannotHold()
{
    QFETCH(QString, path);
    QFETCH(bool, valid);
    QCOMPARE(RegistryFile::isValidKeyPath(path), valid);
}

QTEST_GUILESS_MAIN(tst_RegistryFile)
#include "tst_RegistryFile.moc"
