#include "MailTools.h"
#include "TestAppDir.h"

#include "delivery/LetterSeries.h"
#include "delivery/MimeWriter.h"
#include "delivery/SmtpClient.h"
#include "series/Volumes.h"
#include "settings/AppError.h"

#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// An AppDir with message.txt, unpack.exe and a series of volumes in temp/.
struct SeriesFixture {
    TestAppDir app;
    QTemporaryDir sources;
    SeriesInput input;
    QStringList originals;

    explicit SeriesFixture(int partKb = 100, bool withUnpacker = true)
    {
        QDir().mkpath(app.file(u"temp"_s));
        writeFile(app.file(u"message.txt"_s), "Files of the series\r\n | a.7z.001\r\n");
        if (withUnpacker)
            writeFile(app.file(u"unpack.exe"_s), randomBytes(5000));
        originals = {sources.filePath(u"data.bin"_s), sources.filePath(u"notes.txt"_s)};
        writeFile(originals.at(0), randomBytes(250 * 1024));
        writeFile(originals.at(1), "some notes\n");
        pack(partKb);
        input.appDir = app.path();
        input.workDir = app.file(u"temp/"_s);
        input.sender = u"Sender Name <from@example.org>"_s;
        input.recipients = u"  one@example.org, two@example.org "_s;
        input.subject = u"Holiday photos"_s;
        input.bodyLines = {u"Hello,"_s, u"here they are."_s};
        input.letterCount = LetterCountOf(input.workDir);
    }

    void pack(int partKb)
    {
        for (int n = 1; QFile::exists(VolumePath(app.file(u"temp/"_s), n)); ++n)
            QFile::remove(VolumePath(app.file(u"temp/"_s), n));
        runSevenZip({u"a"_s, app.file(u"temp/a.7z"_s), u"-v%1k"_s.arg(partKb), u"data.bin"_s, u"notes.txt"_s},
                    sources.path());
        input.letterCount = LetterCountOf(app.file(u"temp/"_s));
    }

    // Sends letters 1..letterCount over one connection; returns the error that stopped it.
    QString sendAll(const QString &relay)
    {
        SmtpClient client;
        client.SetHost(relay);
        try {
            client.Connect(kConnectTimeoutMs);
            const QString seriesId = newSeriesId();
            for (int i = 1; i <= input.letterCount; ++i)
                client.Send(buildLetter(input, i, seriesId));
        } catch (const AppError &error) {
            return error.message();
        }
        return {};
    }
};

QString subjectOf(const QJsonArray &letters, int i)
{
    return letters.at(i - 1).toObject().value(u"subject"_s).toString();
}

} // namespace

class TestLetterSeries : public QObject {
    Q_OBJECT

private:
    // The letters as Python reads them: N + 1 in order, numbered subjects,
    // sender, both recipients, body, attachments that are the volumes byte
    // for byte, and threading on the first letter.
    void verifySeries(const SeriesFixture &series, const QJsonArray &letters, const QString &payloadDir)
    {
        const int total = series.input.letterCount;
        QVERIFY(total >= 4);
        QCOMPARE(letters.size(), total);
        const QString firstId = letters.at(0).toObject().value(u"Message-ID"_s).toString();
        QVERIFY(firstId.startsWith(u"<lorvane."_s));
        for (int i = 1; i <= total; ++i) {
            const QJsonObject letter = letters.at(i - 1).toObject();
            const bool closing = i == total;
            QCOMPARE(letter.value(u"subject"_s).toString(),
                     closing ? u"Holiday photos"_s : u"Holiday photos (Part %1/%2)"_s.arg(CorrectExt(i)).arg(total));
            QCOMPARE(letter.value(u"from"_s).toString(), u"Sender Name <from@example.org>"_s);
            QCOMPARE(letter.value(u"to"_s).toArray(), (QJsonArray{u"one@example.org"_s, u"two@example.org"_s}));
            QCOMPARE(letter.value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s), u"Hello,\nhere they are."_s);
            QCOMPARE(letter.value(u"defects"_s).toArray().size(), 0);
            const QJsonArray attachments = letter.value(u"attachments"_s).toArray();
            QCOMPARE(attachments.size(), 2);
            const QString first = closing ? u"unpack.exe"_s : u"a.7z."_s + CorrectExt(i);
            QCOMPARE(attachments.at(0).toObject().value(u"filename"_s).toString(), first);
            QCOMPARE(attachments.at(1).toObject().value(u"filename"_s).toString(), u"message.txt"_s);
            const QString folder = payloadDir + u"/%1/"_s.arg(i);
            const QString original = closing ? series.app.file(u"unpack.exe"_s) : VolumePath(series.input.workDir, i);
            QCOMPARE(fileBytes(folder + first), fileBytes(original));
            QCOMPARE(fileBytes(folder + u"message.txt"_s), fileBytes(series.app.file(u"message.txt"_s)));
            QCOMPARE(letter.value(u"In-Reply-To"_s).toString(), i == 1 ? QString() : firstId);
            QCOMPARE(letter.value(u"References"_s).toString(), i == 1 ? QString() : firstId);
            if (i > 1)
                QVERIFY(letter.value(u"Message-ID"_s).toString() != firstId);
        }
    }

    // The decoded volumes, put side by side again, unpack to the original files.
    void verifyRejoined(const SeriesFixture &series, const QString &payloadDir)
    {
        QTemporaryDir rejoined;
        for (int i = 1; i < series.input.letterCount; ++i) {
            const QString name = u"a.7z."_s + CorrectExt(i);
            QVERIFY(QFile::copy(payloadDir + u"/%1/"_s.arg(i) + name, rejoined.filePath(name)));
        }
        QVERIFY(runSevenZip({u"x"_s, u"a.7z.001"_s, u"-oout"_s}, rejoined.path()));
        for (const QString &original : series.originals)
            QCOMPARE(fileBytes(rejoined.filePath(u"out/"_s + QFileInfo(original).fileName())), fileBytes(original));
    }

private slots:
    void seriesOverSmtp()
    {
        SeriesFixture series;
        TestSmtpServer server;
        QCOMPARE(series.sendAll(server.relay()), QString());
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        verifySeries(series, letters, payload.path());
        const QJsonObject envelope = letters.at(0).toObject().value(u"envelope"_s).toObject();
        QCOMPARE(envelope.value(u"mail_from"_s).toString(), u"from@example.org"_s);
        QCOMPARE(envelope.value(u"rcpt_tos"_s).toArray(), (QJsonArray{u"one@example.org"_s, u"two@example.org"_s}));
        verifyRejoined(series, payload.path());
    }

    void unpackerMissing()
    {
        SeriesFixture series(100, false);
        TestSmtpServer server;
        const QString error = series.sendAll(server.relay());
        QVERIFY2(error.contains(series.app.file(u"unpack.exe"_s)), qPrintable(error));
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), series.input.letterCount - 1);
        QCOMPARE(subjectOf(letters, letters.size()),
                 u"Holiday photos (Part %1/%2)"_s.arg(CorrectExt(letters.size())).arg(series.input.letterCount));
    }

    void outboxDrafts()
    {
        SeriesFixture series;
        const QString outbox = series.app.file(u"outbox/"_s);
        QDir().mkpath(outbox);
        writeFile(outbox + u"letter-009.eml"_s, "stale");
        writeFile(outbox + u"keep.txt"_s, "mine");

        writeOutbox(series.input);

        QStringList expected;
        for (int i = 1; i <= series.input.letterCount; ++i)
            expected.append(u"letter-%1.eml"_s.arg(CorrectExt(i)));
        QCOMPARE(QDir(outbox).entryList({u"*.eml"_s}, QDir::Files, QDir::Name), expected);
        QCOMPARE(fileBytes(outbox + u"keep.txt"_s), QByteArray("mine"));

        QStringList files;
        for (const QString &name : expected)
            files.append(outbox + name);
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(files, payload.path());
        verifySeries(series, letters, payload.path());
        for (const QJsonValue &letter : letters)
            QCOMPARE(letter.toObject().value(u"X-Unsent"_s).toString(), u"1"_s);
    }

    void outboxUnwritable()
    {
        SeriesFixture series;
        writeFile(series.app.file(u"outbox"_s), "a file where the folder belongs");
        try {
            writeOutbox(series.input);
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(series.app.file(u"outbox/"_s)), qPrintable(error.message()));
        }
    }

    void outboxNamesSort_data()
    {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("name");
        QTest::newRow("first of four") << 1 << 4 << u"letter-001.eml"_s;
        QTest::newRow("closing of four") << 4 << 4 << u"letter-004.eml"_s;
        QTest::newRow("first of a thousand") << 1 << 1000 << u"letter-0001.eml"_s;
        QTest::newRow("closing of a thousand") << 1000 << 1000 << u"letter-1000.eml"_s;
    }

    void outboxNamesSort()
    {
        QFETCH(int, i);
        QFETCH(int, total);
        QFETCH(QString, name);
        QCOMPARE(outboxFileName(i, total), name);
        QVERIFY(outboxFileName(total - 1, total) < outboxFileName(total, total));
    }

    void headerTexts_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("result");
        const QString plainRefusal = u"Message refused: the %1 address \"%2\" is not a plain e-mail address."_s;
        QTest::newRow("plain") << u"a@b.c"_s << u"d@e.f"_s << u"Hi"_s << u"ok"_s;
        QTest::newRow("names and addresses") << u"Name <a@b.c>"_s << u"\"Doe John\" <j@d.e>; Кто <k@l.m>"_s
                                             << u"Hi"_s << u"ok"_s;
        QTest::newRow("address literals") << u"a@[127.0.0.1]"_s << u"b@[IPv6:::1]; c@mail-1.example.org"_s
                                          << u"Hi"_s << u"ok"_s;
        QTest::newRow("every atext character") << u"!#$%&'*+-/=?^_`{|}~.Az09@b.c"_s << u"<d@e.f>"_s << u"Hi"_s
                                               << u"ok"_s;
        QTest::newRow("sender with parameters") << u"x@y.z> SIZE=1 BODY=8BITMIME"_s << u"d@e.f"_s << u"Hi"_s
                                                << plainRefusal.arg(u"sender"_s, u"x@y.z> SIZE=1 BODY=8BITMIME"_s);
        QTest::newRow("name split at the comma") << u"a@b.c"_s << u"Doe, John <j@d.e>"_s << u"Hi"_s
                                                 << plainRefusal.arg(u"recipient"_s, u"Doe"_s);
        QTest::newRow("second recipient bad") << u"a@b.c"_s << u"d@e.f; g h@i.j"_s << u"Hi"_s
                                              << plainRefusal.arg(u"recipient"_s, u"g h@i.j"_s);
        QTest::newRow("NUL") << u"a\u0000@b.c"_s << u"d@e.f"_s << u"Hi"_s
                             << plainRefusal.arg(u"sender"_s, u"a\u0000@b.c"_s);
        QTest::newRow("TAB around") << u"a@b.c"_s << u"\td@e.f\t"_s << u"Hi"_s << u"ok"_s;
        QTest::newRow("TAB inside") << u"a\tb@c.d"_s << u"d@e.f"_s << u"Hi"_s
                                    << plainRefusal.arg(u"sender"_s, u"a\tb@c.d"_s);
        QTest::newRow("0x01") << u"a@b.c"_s << u"d\u0001e@f.g"_s << u"Hi"_s
                              << plainRefusal.arg(u"recipient"_s, u"d\u0001e@f.g"_s);
        QTest::newRow("DEL") << u"a@b\u007f.c"_s << u"d@e.f"_s << u"Hi"_s
                             << plainRefusal.arg(u"sender"_s, u"a@b\u007f.c"_s);
        QTest::newRow("non-ASCII") << u"a@b.c"_s << u"иван@пример.рф"_s << u"Hi"_s
                                   << plainRefusal.arg(u"recipient"_s, u"иван@пример.рф"_s);
        QTest::newRow("two @") << u"a@b@c.d"_s << u"d@e.f"_s << u"Hi"_s
                               << plainRefusal.arg(u"sender"_s, u"a@b@c.d"_s);
        QTest::newRow("quoted local part") << u"\"a b\"@c.d"_s << u"d@e.f"_s << u"Hi"_s
                                           << plainRefusal.arg(u"sender"_s, u"\"a b\"@c.d"_s);
        QTest::newRow("double dot") << u"a..b@c.d"_s << u"d@e.f"_s << u"Hi"_s
                                    << plainRefusal.arg(u"sender"_s, u"a..b@c.d"_s);
        QTest::newRow("no domain") << u"a@"_s << u"d@e.f"_s << u"Hi"_s << plainRefusal.arg(u"sender"_s, u"a@"_s);
        QTest::newRow("domain with blank") << u"a@b c"_s << u"d@e.f"_s << u"Hi"_s
                                           << plainRefusal.arg(u"sender"_s, u"a@b c"_s);
        QTest::newRow("bad literal") << u"a@[1.2.3]"_s << u"d@e.f"_s << u"Hi"_s
                                     << plainRefusal.arg(u"sender"_s, u"a@[1.2.3]"_s);
        QTest::newRow("empty brackets") << u"Name <>"_s << u"d@e.f"_s << u"Hi"_s
                                        << plainRefusal.arg(u"sender"_s, QString());
        QTest::newRow("control character in the name") << u"Me\u0001 <a@b.c>"_s << u"d@e.f"_s << u"Hi"_s
                                                       << u"Message refused: the sender's name holds a control character."_s;
        QTest::newRow("sender line break") << u"a@b.c\nBcc: x@y.z"_s << u"d@e.f"_s << u"Hi"_s
                                           << u"Message refused: the sender holds a line break."_s;
        QTest::newRow("recipient line break") << u"a@b.c"_s << u"d@e.f\r\nBcc: x@y.z"_s << u"Hi"_s
                                              << u"Message refused: the recipient holds a line break."_s;
        QTest::newRow("subject line break") << u"a@b.c"_s << u"d@e.f"_s << u"Hi\rthere"_s
                                            << u"Message refused: the subject holds a line break."_s;
    }

    void headerTexts()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, result);
        SeriesInput input;
        input.sender = sender;
        input.recipients = recipients;
        input.subject = subject;
        QCOMPARE(checkHeaderTexts(input), result);
    }

    // The refusal names the limit and a part size that, packed again, fits.
    void sizeLimit()
    {
        SeriesFixture series;
        const QString seriesId = newSeriesId();
        QCOMPARE(checkSizeLimit(series.input, std::nullopt, seriesId), u"ok"_s);
        QCOMPARE(checkSizeLimit(series.input, 0, seriesId), u"ok"_s);
        QCOMPARE(checkSizeLimit(series.input, 10 * 1024 * 1024, seriesId), u"ok"_s);

        const qint64 limit = 80 * 1024;
        const QString refusal = checkSizeLimit(series.input, limit, seriesId);
        QVERIFY2(refusal.startsWith(u"The SMTP server accepts letters of at most 80 KB; letter 1 of this series"_s),
                 qPrintable(refusal));
        const int partKb = refusal.section(u"Set the part size to "_s, 1).section(u' ', 0, 0).toInt();
        QVERIFY2(partKb > 40 && partKb < 60, qPrintable(refusal));
        series.pack(partKb);
        QCOMPARE(checkSizeLimit(series.input, limit, seriesId), u"ok"_s);
        series.pack(partKb + 2);
        QVERIFY(checkSizeLimit(series.input, limit, seriesId) != u"ok"_s);
    }

    void closingLetterTooBig()
    {
        SeriesFixture series;
        writeFile(series.app.file(u"unpack.exe"_s), randomBytes(20000));
        series.pack(1);
        const QString refusal = checkSizeLimit(series.input, 16 * 1024, newSeriesId());
        QVERIFY2(refusal.startsWith(u"The SMTP server accepts letters of at most 16 KB; the closing letter with unpack.exe needs "_s),
                 qPrintable(refusal));
    }
};

QTEST_GUILESS_MAIN(TestLetterSeries)
#include "tst_letterseries.moc"
