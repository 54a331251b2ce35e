// Windows-1251 text: what the program stores and sends.
#include "settings/Cp1251.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCp1251 : public QObject {
    Q_OBJECT
  private slots:
    void toAnsi_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << u"Test 1"_s << QByteArray("Test 1");
        QTest::newRow("Cyrillic") << u"Кому"_s << QByteArray("\xCA\xEE\xEC\xF3");
        QTest::newRow("euro and no-break space") << u"€\u00A0"_s << QByteArray("\x88\xA0");
        // Each character missing from the code page becomes one '?', and the characters around it
        // still convert.
        QTest::newRow("missing character keeps the rest") << u"Straße Жa中Ж"_s
                                                          << QByteArray("Stra?e \xC6"
                                                                        "a?\xC6");
        // A character beyond 16 bits takes two UTF-16 units but still gives a single '?'.
        QTest::newRow("one ? for a character beyond 16 bits") << u"😀Ж"_s << QByteArray("?\xC6");
    }
    void toAnsi() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(::toAnsi(text), bytes);
    }

    void fromAnsi_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Test 1") << u"Test 1"_s;
        QTest::newRow("Cyrillic letters") << QByteArray("\xC0\xDF\xE0\xFF") << u"АЯая"_s;
        QTest::newRow("Ukrainian and Belarusian letters")
            << QByteArray("\xA8\xB8\xAA\xBA\xAF\xBF\xB2\xB3\xA1\xA2\xA5\xB4") << u"ЁёЄєЇїІіЎўҐґ"_s;
        QTest::newRow("signs") << QByteArray("\x88\xB9\x96\x97\x85\x99\xA0") << u"€№–—…™\u00A0"_s;
        // 0x98 has no character in the code page and comes back as U+0098.
        QTest::newRow("unassigned 0x98") << QByteArray("\x98") << u"\u0098"_s;
    }
    void fromAnsi() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(::fromAnsi(bytes), text);
    }

    void everyByteSurvivesTheRoundTrip() {
        // Byte 0 and 0x98 are left out. Every other byte must come back unchanged through fromAnsi
        // and then toAnsi.
        QByteArray all;
        for (int byte = 1; byte < 256; ++byte)
            if (byte != 0x98) // the one byte the code page leaves unassigned
                all.append(char(byte));
        QCOMPARE(::toAnsi(::fromAnsi(all)), all);
    }
};

QTEST_MAIN(TestCp1251)
#include "tst_cp1251.moc"
