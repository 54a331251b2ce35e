/*
 * Tests two sizing helpers. totalFileSize must add up the byte sizes of the listed paths in 64
 * bits. formatSizeLine must render a byte count as a labelled megabyte line with two decimals,
 * using the given locale's separators.
 */
#include "composition/FileSizes.h"

#include "TestAppDir.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

// Two groups of checks: summing over a list of paths, and a table of byte counts with the line
// each gives per locale.
class TestFileSizes : public QObject {
    Q_OBJECT
  private slots:
    void totalCountsEveryListedFile();
    void sizeLine_data();
    void sizeLine();
};

void TestFileSizes::totalCountsEveryListedFile() {
    TestAppDir app;
    QFile file(app.file(u"data.bin"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A sparse file beyond 4 GiB checks that the sum is not cut to 32 bits.
    QVERIFY(file.resize(Q_INT64_C(5) * 1024 * 1024 * 1024));
    file.close();
    QVERIFY(QDir().mkpath(app.file(u"folder"_s)));

    QCOMPARE(totalFileSize({}), 0);
    // The same file is listed twice and counts twice, 5 + 5 = 10 GiB. The missing path and the
    // folder must add nothing.
    QCOMPARE(totalFileSize(
                 {file.fileName(), app.file(u"missing"_s), app.file(u"folder"_s), file.fileName()}),
             Q_INT64_C(10) * 1024 * 1024 * 1024);
}

void TestFileSizes::sizeLine_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("line");

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    // The rows divide by 1048576, so 1572864 bytes gives 1.50 and 3221225472 gives 3072.00.
    QTest::newRow("empty list") << english << qint64(0) << u"Size - 0.00 MB "_s;
    QTest::newRow("1.5 MB") << english << qint64(1572864) << u"Size - 1.50 MB "_s;
    QTest::newRow("1 MB") << english << qint64(1048576) << u"Size - 1.00 MB "_s;
    // 0.005 MB is 5242.88 bytes. So 5242 bytes is 0.004999 MB and shows 0.00, while 5243 bytes is
    // just over 0.005 and rounds to 0.01.
    QTest::newRow("rounds down") << english << qint64(5242) << u"Size - 0.00 MB "_s;
    QTest::newRow("rounds up") << english << qint64(5243) << u"Size - 0.01 MB "_s;
    QTest::newRow("3 GiB, group separator")
        << english << Q_INT64_C(3221225472) << u"Size - 3,072.00 MB "_s;
    QTest::newRow("German 1 GiB") << german << qint64(1073741824) << u"Size - 1.024,00 MB "_s;
    QTest::newRow("French 1 GiB, narrow no-break space")
        << french << qint64(1073741824) << u"Size - 1\u202F024,00 MB "_s;
}

void TestFileSizes::sizeLine() {
    QFETCH(QLocale, locale);
    QFETCH(qint64, bytes);
    QFETCH(QString, line);
    QCOMPARE(formatSizeLine(u"Size"_s, bytes, locale), line);
    // With an empty label the line loses exactly the four characters of "Size" and still starts
    // with " - ".
    QCOMPARE(formatSizeLine(QString(), bytes, locale), line.mid(4));
}

QTEST_GUILESS_MAIN(TestFileSizes)
#include "tst_filesizes.moc"
