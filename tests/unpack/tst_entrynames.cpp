/*
 * Table-driven tests for the free functions checkEntryName and shownName. checkEntryName_data
 * pairs each archive name with Linux or Windows NameRules and expects either the accepted parts
 * joined with "/" or a phrase of the refusal. checkEntryName runs the check on the UTF-8 name and
 * compares both outcomes. shownName_data and shownName check that control characters come out as
 * escapes, so a name cannot recolour a terminal or forge a line of a report.
 */
#include "unpack/core/EntryNames.h"
#include "unpack/core/Text.h"

#include "CoreText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Registers NameRules so it can be a QTest column.
Q_DECLARE_METATYPE(NameRules)

class TestEntryNames : public QObject {
    Q_OBJECT
  private slots:
    void checkEntryName_data();
    void checkEntryName();
    void shownName_data();
    void shownName();
};

void TestEntryNames::checkEntryName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameRules>("rules");
    QTest::addColumn<QString>("written"); // the parts joined with "/"; empty when refused
    QTest::addColumn<QString>("refusal");

    // Rows switch rules because backslash and colon are separators or special on Windows, while on
    // Linux they are ordinary name bytes, as the Linux rows for "..\\x" and "a:stream" expect.
    const auto onLinux = NameRules::Linux;
    const auto onWindows = NameRules::Windows;
    QTest::newRow("plain") << u"a/b.txt"_s << onWindows << u"a/b.txt"_s << QString();
    // Empty parts and "." parts are dropped: "./a//./b" gives the parts a and b.
    QTest::newRow("dot parts left out") << u"./a//./b"_s << onLinux << u"a/b"_s << QString();
    QTest::newRow("Cyrillic with blanks") << u"Папка с пробелами/Отчёт за май.txt"_s << onWindows
                                          << u"Папка с пробелами/Отчёт за май.txt"_s << QString();
    QTest::newRow("backslash is a separator on Windows")
        << u"a\\b.txt"_s << onWindows << u"a/b.txt"_s << QString();
    QTest::newRow("backslash is a name byte on Linux")
        << u"..\\x"_s << onLinux << u"..\\x"_s << QString();
    QTest::newRow("the folder itself")
        << u"."_s << onLinux << QString() << u"names the folder itself"_s;
    QTest::newRow("empty") << QString() << onLinux << QString() << u"has no name"_s;
    QTest::newRow("absolute") << u"/etc/passwd"_s << onLinux << QString() << u"an absolute name"_s;
    QTest::newRow("climbing out") << u"a/../../x"_s << onLinux << QString()
                                  << u"climbs out of the folder"_s;
    QTest::newRow("climbing out between backslashes")
        << u"a\\..\\..\\x"_s << onWindows << QString() << u"climbs out of the folder"_s;
    QTest::newRow("part longer than 255 bytes")
        << u"a/"_s + QString(256, u'x') << onLinux << QString() << u"longer than 255 bytes"_s;
    QTest::newRow("drive letter and name")
        << u"C:x.txt"_s << onWindows << QString() << u"drive letter"_s;
    QTest::newRow("drive letter and root")
        << u"C:\\x.txt"_s << onWindows << QString() << u"drive letter"_s;
    QTest::newRow("UNC") << u"\\\\server\\share\\x"_s << onWindows << QString() << u"UNC"_s;
    QTest::newRow("rooted with a backslash")
        << u"\\Windows\\x"_s << onWindows << QString() << u"an absolute name"_s;
    QTest::newRow("alternate data stream")
        << u"notes.txt:hidden"_s << onWindows << QString() << u"alternate data stream"_s;
    QTest::newRow("one letter and a colon: a drive")
        << u"a:stream"_s << onWindows << QString() << u"drive letter"_s;
    QTest::newRow("colon is a name byte on Linux")
        << u"a:stream"_s << onLinux << u"a:stream"_s << QString();
    QTest::newRow("device") << u"CON"_s << onWindows << QString() << u"reserved device name"_s;
    QTest::newRow("device with an extension")
        << u"docs/con.txt"_s << onWindows << QString() << u"reserved device name"_s;
    QTest::newRow("numbered device")
        << u"LPT9.log"_s << onWindows << QString() << u"reserved device name"_s;
    // Device names are matched case-insensitively and with any extension; COM and LPT also count
    // with 0 and with the superscript digits one to three.
    for (const QString &device :
         {u"CONIN$"_s, u"conout$.txt"_s, u"CLOCK$"_s, u"COM0"_s, u"LPT0.log"_s, u"COM\u00B9"_s,
          u"LPT\u00B2"_s, u"COM\u00B3.txt"_s})
        QTest::newRow(qPrintable(u"device "_s + device))
            << device << onWindows << QString() << u"reserved device name"_s;
    // Only a single digit follows COM or LPT in a device name, so COM10 passes, and so does
    // superscript four on the next row.
    QTest::newRow("COM10 is no device") << u"COM10"_s << onWindows << u"COM10"_s << QString();
    QTest::newRow("COM\u2074 is no device")
        << u"COM\u2074"_s << onWindows << u"COM\u2074"_s << QString();
    QTest::newRow("CONSOLE is no device")
        << u"CONSOLE.txt"_s << onWindows << u"CONSOLE.txt"_s << QString();
    QTest::newRow("trailing dot") << u"a./b"_s << onWindows << QString() << u"ends in a dot"_s;
    // A trailing blank is expected to give a refusal containing the same "ends in a dot" phrase as
    // a trailing dot.
    QTest::newRow("trailing blank") << u"b "_s << onWindows << QString() << u"ends in a dot"_s;
    QTest::newRow("character Windows refuses")
        << u"what?.txt"_s << onWindows << QString() << u"does not take in names"_s;
}

void TestEntryNames::checkEntryName() {
    QFETCH(QString, name);
    QFETCH(NameRules, rules);
    QFETCH(QString, written);
    QFETCH(QString, refusal);

    // The leading :: calls the free function, not this slot of the same name.
    const EntryName checked = ::checkEntryName(name.toStdString(), rules);
    // A refused name has no parts, so the join is empty and matches the empty written column.
    QCOMPARE(textsOf(checked.parts).join(u'/'), written);
    // An accepted name needs an empty refusal; a refused one is only checked for the phrase, and
    // on failure the whole refusal is printed.
    if (refusal.isEmpty())
        QCOMPARE(textOf(checked.refusal), QString());
    else
        QVERIFY2(textOf(checked.refusal).contains(refusal), checked.refusal.c_str());
}

void TestEntryNames::shownName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << u"Отчёт за май.txt"_s << u"Отчёт за май.txt"_s;
    QTest::newRow("colour escape") << u"\x1b[31mred"_s << u"\\x1B[31mred"_s;
    QTest::newRow("forged line") << u"a\n0 refused\r"_s << u"a\\x0A0 refused\\x0D"_s;
    QTest::newRow("C1 control") << u"a\u009bb"_s << u"a\\u009Bb"_s;
    QTest::newRow("delete") << u"a\x7f"_s << u"a\\x7F"_s;
}

void TestEntryNames::shownName() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    // As in checkEntryName, :: picks the free function over the slot.
    QCOMPARE(textOf(::shownName(name.toStdString())), shown);
}

QTEST_GUILESS_MAIN(TestEntryNames)
#include "tst_entrynames.moc"
