/*
 * Tests the letter series built from 7-Zip volumes: one letter per volume plus a closing letter
 * carrying unpack.exe, sent over a loopback SMTP server or written as outbox drafts. PackedSeries
 * packs real files on top of SendFixture. The letters that come out are read by Python's email
 * parser and checked header by header and attachment by attachment against the volumes. The
 * decoded volumes are then joined and unpacked to show that the originals come back. Further cases
 * cover the hook events during sending, failure partway through, draft names, header-text refusals
 * and the server's size limit. In the size-limit cases, the part size suggested in a refusal is
 * read back and used to pack again.
 */
#include "SendFixture.h"

#include "delivery/LetterSeries.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A series of real 7-Zip volumes: 250 KB that do not compress and a few words.
struct PackedSeries : SendFixture {
    QTemporaryDir sources;
    // The list is built from sources, which is declared before it, so the folder exists by the
    // time these paths are made.
    QStringList originals{sources.filePath(u"data.bin"_s), sources.filePath(u"notes.txt"_s)};

    // 250 KB of random bytes hardly compress, so 100 KB parts give three volumes. With the closing
    // letter that makes the four or more letters verifySeries demands.
    explicit PackedSeries(int partKb = 100) {
        writeFile(originals.at(0), randomBytes(250 * 1024, 42));
        writeFile(originals.at(1), "some notes\n");
        repack(partKb);
    }

    // Packs again with another part size, replacing input.volumes with the volumes found
    // afterwards.
    bool repack(int partKb) {
        return pack(sources.path(), {u"data.bin"_s, u"notes.txt"_s}, partKb);
    }
};

// The refusal checkSizeLimit gives, or "" when the series fits.
QString sizeRefusal(const SeriesInput &input, std::optional<qint64> limit) {
    // The last argument is passed to checkSizeLimit as given.
    const std::optional<AppError> failure =
        failureOf([&] { checkSizeLimit(input, limit, u"5eed"_s); });
    // Any failure that is not a refusal is tagged, so it can never equal an expected refusal text.
    if (failure && !failure->isRefusal())
        return u"not a refusal: "_s + failure->message();
    return failure ? failure->message() : QString();
}

// i counts letters from 1, the way subjects and payload folders do.
QString subjectOf(const QJsonArray &letters, int i) {
    return letters.at(i - 1).toObject().value(u"subject"_s).toString();
}

} // namespace

class TestLetterSeries : public QObject {
    Q_OBJECT

  private:
    // The letters as Python reads them: N + 1 in order, numbered subjects,
    // sender, both recipients, body, attachments that are the volumes byte
    // for byte, and threading on the first letter.
    void verifySeries(const PackedSeries &series, const QJsonArray &letters,
                      const QString &payloadDir) {
        const int total = series.input.letterCount();
        QVERIFY(total >= 4);
        QCOMPARE(letters.size(), total);
        const QString firstId = letters.at(0).toObject().value(u"Message-ID"_s).toString();
        QVERIFY(firstId.startsWith(u"<lorvane."_s));
        for (int i = 1; i <= total; ++i) {
            const QJsonObject letter = letters.at(i - 1).toObject();
            // Only the last letter is the closing one. It carries unpack.exe, and its subject has
            // no "(Part i/N)" suffix.
            const bool closing = i == total;
            QCOMPARE(letter.value(u"subject"_s).toString(),
                     closing ? u"Holiday photos"_s
                             : u"Holiday photos (Part %1/%2)"_s.arg(CorrectExt(i)).arg(total));
            QCOMPARE(letter.value(u"from"_s).toString(), u"Sender Name <from@example.org>"_s);
            QCOMPARE(letter.value(u"to"_s).toArray(),
                     (QJsonArray{u"one@example.org"_s, u"two@example.org"_s}));
            // Line ends are normalised, so the check does not depend on how the body's line breaks
            // were stored.
            QCOMPARE(letter.value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s),
                     u"Hello,\nhere they are."_s);
            QCOMPARE(letter.value(u"defects"_s).toArray().size(), 0);
            const QJsonArray attachments = letter.value(u"attachments"_s).toArray();
            QCOMPARE(attachments.size(), 2);
            const QString first = closing ? u"unpack.exe"_s : u"a.7z."_s + CorrectExt(i);
            QCOMPARE(attachments.at(0).toObject().value(u"filename"_s).toString(), first);
            QCOMPARE(attachments.at(1).toObject().value(u"filename"_s).toString(),
                     u"message.txt"_s);
            // parseMails writes each letter's payloads under its 1-based index, so letter i's
            // attachments are read back from folder i.
            const QString folder = payloadDir + u"/%1/"_s.arg(i);
            const QString original =
                closing ? series.app.file(u"unpack.exe"_s) : VolumePath(series.input.workDir, i);
            QCOMPARE(fileBytes(folder + first), fileBytes(original));
            QCOMPARE(fileBytes(folder + u"message.txt"_s),
                     fileBytes(series.app.file(u"message.txt"_s)));
            // The first letter starts the thread. Each later one names the first letter's
            // Message-ID in In-Reply-To and References, and has an ID of its own.
            QCOMPARE(letter.value(u"In-Reply-To"_s).toString(), i == 1 ? QString() : firstId);
            QCOMPARE(letter.value(u"References"_s).toString(), i == 1 ? QString() : firstId);
            if (i > 1)
                QVERIFY(letter.value(u"Message-ID"_s).toString() != firstId);
        }
    }

    // The decoded volumes, put side by side again, unpack to the original files.
    void verifyRejoined(const PackedSeries &series, const QString &payloadDir) {
        QTemporaryDir rejoined;
        // The bound stops before the closing letter, which carries unpack.exe rather than a
        // volume.
        for (int i = 1; i < series.input.letterCount(); ++i) {
            const QString name = u"a.7z."_s + CorrectExt(i);
            QVERIFY(QFile::copy(payloadDir + u"/%1/"_s.arg(i) + name, rejoined.filePath(name)));
        }
        // 7-Zip is started at the first volume and reads the rest by name, so all of them must sit
        // in the same folder.
        QVERIFY(runSevenZip({u"x"_s, u"a.7z.001"_s, u"-oout"_s}, rejoined.path()));
        for (const QString &original : series.originals)
            QCOMPARE(fileBytes(rejoined.filePath(u"out/"_s + QFileInfo(original).fileName())),
                     fileBytes(original));
    }

  private slots:
    // The routine reports each letter: the size of the file it carries, the
    // content bytes written up to the whole letter, and the acceptance.
    void seriesOverSmtp() {
        PackedSeries series;
        TestSmtpServer server;
        SmtpClient client;
        // The connection is made on its own first, so sendSeries sends over a client that is
        // already connected.
        QCOMPARE(errorOf([&] { connectRelay(client, relayOf(server.relay())); }), QString());
        QStringList events;
        QList<qint64> written;
        SendHooks hooks;
        // Each letter start opens a new slot at 0. work then writes the running count into the
        // current letter's slot only.
        hooks.letterStarting = [&](int i, qint64 fileSize) {
            events << u"letter %1 of %2 bytes"_s.arg(i).arg(fileSize);
            written << 0;
        };
        // Only the last report per letter is kept, so each slot ends holding the total bytes
        // written for that letter.
        hooks.work = [&](qint64 bytes) { written.last() = bytes; };
        hooks.letterSent = [&](int i) { events << u"letter %1 sent"_s.arg(i); };
        QCOMPARE(errorOf([&] { sendSeries(client, series.input, hooks); }), QString());

        const int total = series.input.letterCount();
        QStringList expected;
        for (int i = 1; i <= total; ++i) {
            const QString carried =
                i == total ? series.app.file(u"unpack.exe"_s) : VolumePath(series.input.workDir, i);
            expected << u"letter %1 of %2 bytes"_s.arg(i).arg(QFileInfo(carried).size())
                     << u"letter %1 sent"_s.arg(i);
        }
        // The events must alternate start and acceptance, letter by letter in order. Each start
        // reports the size of the file that letter carries.
        QCOMPARE(events, expected);
        const QStringList saved = server.messages();
        QCOMPARE(saved.size(), total);
        for (int i = 1; i <= total; ++i) {
            const QByteArray letter = fileBytes(saved.at(i - 1));
            // The reported bytes must equal everything after the first blank line of the saved
            // letter. For example, if "\r\n\r\n" starts at offset 500 of a 10000-byte file, that
            // is 10000 - 504 = 9496.
            QCOMPARE(written.at(i - 1), letter.size() - (letter.indexOf("\r\n\r\n") + 4));
        }

        QTemporaryDir payload;
        const QJsonArray letters = parseMails(saved, payload.path());
        verifySeries(series, letters, payload.path());
        const QJsonObject envelope = letters.at(0).toObject().value(u"envelope"_s).toObject();
        // The envelope uses the bare addresses. The display name is dropped from the sender, and
        // the recipient list's blanks are trimmed.
        QCOMPARE(envelope.value(u"mail_from"_s).toString(), u"from@example.org"_s);
        QCOMPARE(envelope.value(u"rcpt_tos"_s).toArray(),
                 (QJsonArray{u"one@example.org"_s, u"two@example.org"_s}));
        verifyRejoined(series, payload.path());
    }

    // The volume letters go out; the closing letter fails before its
    // transaction, naming the missing file.
    void unpackerMissing() {
        PackedSeries series;
        QVERIFY(QFile::remove(series.app.file(u"unpack.exe"_s)));
        TestSmtpServer server;
        SmtpClient client;
        const QString error = series.send(client, server.relay());
        QVERIFY2(error.startsWith(u"Cannot read attachment "_s + series.app.file(u"unpack.exe"_s)),
                 qPrintable(error));
        const int volumes = series.input.letterCount() - 1;
        // Every volume letter was accepted, in order, before the closing letter failed.
        QCOMPARE(series.sent.size(), volumes);
        QCOMPARE(series.sent.last(), volumes);
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), volumes);
        QCOMPARE(subjectOf(letters, volumes),
                 u"Holiday photos (Part %1/%2)"_s.arg(CorrectExt(volumes)).arg(volumes + 1));
        // The server's transaction count equals the number of volumes, so no transaction was
        // opened for the closing letter.
        QCOMPARE(letters.last()
                     .toObject()
                     .value(u"envelope"_s)
                     .toObject()
                     .value(u"transaction"_s)
                     .toInt(),
                 volumes);
    }

    // writeOutbox must replace the old .eml drafts, leave other files alone, and write letters
    // that pass the same checks as sent ones.
    void outboxDrafts() {
        PackedSeries series;
        const QString outbox = series.app.file(u"outbox/"_s);
        QDir().mkpath(outbox);
        // The stale draft has a number the new series does not use. It only disappears if old
        // drafts are removed.
        writeFile(outbox + u"letter-009.eml"_s, "stale");
        writeFile(outbox + u"keep.txt"_s, "mine");

        writeOutbox(series.input);

        QStringList expected;
        for (int i = 1; i <= series.input.letterCount(); ++i)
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

    // A plain file stands where the outbox folder would go, so the folder cannot be made. The
    // error must name the outbox path.
    void outboxUnwritable() {
        PackedSeries series;
        writeFile(series.app.file(u"outbox"_s), "a file where the folder belongs");
        try {
            writeOutbox(series.input);
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(series.app.file(u"outbox/"_s)),
                     qPrintable(error.message()));
        }
    }

    // The number's width grows with the total: three digits for 4 letters, four for 1000.
    void outboxNamesSort_data() {
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("name");
        QTest::newRow("first of four") << 1 << 4 << u"letter-001.eml"_s;
        QTest::newRow("closing of four") << 4 << 4 << u"letter-004.eml"_s;
        QTest::newRow("first of a thousand") << 1 << 1000 << u"letter-0001.eml"_s;
        QTest::newRow("closing of a thousand") << 1000 << 1000 << u"letter-1000.eml"_s;
    }

    void outboxNamesSort() {
        QFETCH(int, i);
        QFETCH(int, total);
        QFETCH(QString, name);
        QCOMPARE(outboxFileName(i, total), name);
        // Names are compared as strings. Zero padding keeps that order the same as the letter
        // order, for example "letter-0999" < "letter-1000".
        QVERIFY(outboxFileName(total - 1, total) < outboxFileName(total, total));
    }

    void headerTexts_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("refusal");
        // The first argument is the role (sender or recipient), the second the single address that
        // failed.
        const QString plainRefusal =
            u"Message refused: the %1 address \"%2\" is not a plain e-mail address."_s;
        QTest::newRow("plain") << u"a@b.c"_s << u"d@e.f"_s << u"Hi"_s << QString();
        QTest::newRow("names and addresses")
            << u"Name <a@b.c>"_s << u"\"Doe John\" <j@d.e>; Кто <k@l.m>"_s << u"Hi"_s << QString();
        QTest::newRow("address literals")
            << u"a@[127.0.0.1]"_s << u"b@[IPv6:::1]; c@mail-1.example.org"_s << u"Hi"_s
            << QString();
        QTest::newRow("every atext character")
            << u"!#$%&'*+-/=?^_`{|}~.Az09@b.c"_s << u"<d@e.f>"_s << u"Hi"_s << QString();
        QTest::newRow("sender with parameters")
            << u"x@y.z> SIZE=1 BODY=8BITMIME"_s << u"d@e.f"_s << u"Hi"_s
            << plainRefusal.arg(u"sender"_s, u"x@y.z> SIZE=1 BODY=8BITMIME"_s);
        // Recipients are split at commas as well as semicolons. So "Doe" stands alone as an
        // address and is refused.
        QTest::newRow("name split at the comma") << u"a@b.c"_s << u"Doe, John <j@d.e>"_s << u"Hi"_s
                                                 << plainRefusal.arg(u"recipient"_s, u"Doe"_s);
        QTest::newRow("second recipient bad") << u"a@b.c"_s << u"d@e.f; g h@i.j"_s << u"Hi"_s
                                              << plainRefusal.arg(u"recipient"_s, u"g h@i.j"_s);
        QTest::newRow("NUL") << u"a\u0000@b.c"_s << u"d@e.f"_s << u"Hi"_s
                             << plainRefusal.arg(u"sender"_s, u"a\u0000@b.c"_s);
        // Blanks around an address are trimmed, but a TAB inside one is refused.
        QTest::newRow("TAB around") << u"a@b.c"_s << u"\td@e.f\t"_s << u"Hi"_s << QString();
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
        QTest::newRow("no domain")
            << u"a@"_s << u"d@e.f"_s << u"Hi"_s << plainRefusal.arg(u"sender"_s, u"a@"_s);
        QTest::newRow("domain with blank")
            << u"a@b c"_s << u"d@e.f"_s << u"Hi"_s << plainRefusal.arg(u"sender"_s, u"a@b c"_s);
        QTest::newRow("bad literal") << u"a@[1.2.3]"_s << u"d@e.f"_s << u"Hi"_s
                                     << plainRefusal.arg(u"sender"_s, u"a@[1.2.3]"_s);
        // The address between the brackets is empty, so the refusal quotes an empty string.
        QTest::newRow("empty brackets")
            << u"Name <>"_s << u"d@e.f"_s << u"Hi"_s << plainRefusal.arg(u"sender"_s, QString());
        QTest::newRow("control character in the name")
            << u"Me\u0001 <a@b.c>"_s << u"d@e.f"_s << u"Hi"_s
            << u"Message refused: the sender's name holds a control character."_s;
        // A line break gets its own message, naming the field, rather than the plain-address
        // refusal.
        QTest::newRow("sender line break") << u"a@b.c\nBcc: x@y.z"_s << u"d@e.f"_s << u"Hi"_s
                                           << u"Message refused: the sender holds a line break."_s;
        QTest::newRow("recipient line break")
            << u"a@b.c"_s << u"d@e.f\r\nBcc: x@y.z"_s << u"Hi"_s
            << u"Message refused: the recipient holds a line break."_s;
        QTest::newRow("subject line break")
            << u"a@b.c"_s << u"d@e.f"_s << u"Hi\rthere"_s
            << u"Message refused: the subject holds a line break."_s;
    }

    void headerTexts() {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, refusal);
        SeriesInput input;
        input.sender = sender;
        input.recipients = recipients;
        input.subject = subject;
        const std::optional<AppError> failure = failureOf([&] { checkHeaderTexts(input); });
        QCOMPARE(failure ? failure->message() : QString(), refusal);
        // Every failure expected here must be a refusal, not an error of another kind.
        QVERIFY(!failure || failure->isRefusal());
    }

    // The refusal names the limit and a part size that, packed again, fits.
    void sizeLimit() {
        PackedSeries series;
        QCOMPARE(sizeRefusal(series.input, std::nullopt), QString());
        // A missing limit and a limit of 0 both count as no limit, so the series passes.
        QCOMPARE(sizeRefusal(series.input, 0), QString());
        QCOMPARE(sizeRefusal(series.input, 10 * 1024 * 1024), QString());

        // 80 KB is below the 100 KB volume size, so letter 1 cannot fit.
        const qint64 limit = 80 * 1024;
        const QString refusal = sizeRefusal(series.input, limit);
        QVERIFY2(
            refusal.startsWith(
                u"The SMTP server accepts letters of at most 80 KB; letter 1 of this series"_s),
            qPrintable(refusal));
        const int partKb =
            refusal.section(u"Set the part size to "_s, 1).section(u' ', 0, 0).toInt();
        QVERIFY2(partKb > 40 && partKb < 60, qPrintable(refusal));
        // Repacking at the suggested size must fit. Repacking 2 KB larger must not, which shows
        // the suggestion is close to the largest size that fits.
        QVERIFY(series.repack(partKb));
        QCOMPARE(sizeRefusal(series.input, limit), QString());
        QVERIFY(series.repack(partKb + 2));
        QVERIFY(!sizeRefusal(series.input, limit).isEmpty());
    }

    void closingLetterTooBig_data() {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("kilobytes");
        QTest::newRow("16 KB") << qint64(16 * 1024) << u"16"_s;
        // 100 bytes is under a kilobyte, yet it is reported as 1 KB, so the figure is rounded up.
        QTest::newRow("SIZE 100 rounds up") << qint64(100) << u"1"_s;
    }

    void closingLetterTooBig() {
        QFETCH(qint64, limit);
        QFETCH(QString, kilobytes);
        // 1 KB parts keep the volume letters small, while the rewritten 20000-byte unpack.exe
        // makes the closing letter the large one. Even at 100 bytes, which the volume letters also
        // exceed, the expected refusal names the closing letter.
        PackedSeries series(1);
        writeFile(series.app.file(u"unpack.exe"_s), randomBytes(20000, 7));
        const QString refusal = sizeRefusal(series.input, limit);
        QVERIFY2(refusal.startsWith(u"The SMTP server accepts letters of at most %1 KB; the "
                                    "closing letter with unpack.exe needs "_s.arg(kilobytes)),
                 qPrintable(refusal));
    }
};

// Runs without a GUI application object, so the tests need no display.
QTEST_GUILESS_MAIN(TestLetterSeries)
#include "tst_letterseries.moc"
