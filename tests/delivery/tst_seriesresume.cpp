// What a broken series keeps beside its volumes, and when it may be resumed.
#include "SendFixture.h"

#include "delivery/SeriesResume.h"
#include "settings/IniStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Removes whatever is at path first, because mkfifo fails on an existing path; the result of the
// removal is ignored, so a missing file is fine. The pipe is owner-only (0600), and the result is
// true only when mkfifo itself succeeded.
bool makeFifo(const QString &path) {
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Puts a link at path to a copy of its file kept outside the work folder.
bool linkToCopy(const QString &path, const QTemporaryDir &outside) {
    // The copy always gets the name "copy", so each QTemporaryDir serves one link.
    const QString copy = outside.filePath(u"copy"_s);
    // The chain stops at the first failing step, so a failed copy leaves the original in place; on
    // success the path names a symlink whose target holds the same bytes, so only the file kind
    // differs.
    return QFile::copy(path, copy) && QFile::remove(path) && QFile::link(copy, path);
}

// The messages a settings file without the send texts gives in English.
SendMessages english() {
    return readSendMessages(IniStore(u"no-such-settings.ini"_s), u"EN"_s);
}

// Sends the fixture's series from start to relay; the text of the AppError that ended it, or "".
QString sendFrom(SendFixture &fx, SmtpClient &client, const QString &relay,
                 const ResumePoint &start) {
    // Connecting inside the same lambda makes a refused connect report the same way as a refused
    // letter. The client is connected anew on every call, which lets closingLetterWithoutUnpacker
    // resume through the same client.
    return errorOf([&] {
        connectRelay(client, relayOf(relay));
        sendResumable(client, fx.input, {}, start, english());
    });
}

} // namespace

// A QtTest suite of private slots, each a test; the slots ending in _data add the rows for the
// slot of the same name.
class TestSeriesResume : public QObject {
    Q_OBJECT
  private slots:
    // One row per field of the request that names the series; the row name and the change column
    // carry the same text.
    void fingerprintCoversWhatMakesTheSeries_data() {
        QTest::addColumn<QString>("change");
        for (const char *change : {"sender", "recipients", "subject", "part size", "paths"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    // Checks both directions: first that blank-padded recipients and an edited memo leave the
    // fingerprint as it was, then that changing any one field in the row gives a different
    // fingerprint.
    void fingerprintCoversWhatMakesTheSeries() {
        QFETCH(QString, change);
        SeriesRequest request;
        request.sender = u"me@example.org"_s;
        request.recipients = u"you@example.org"_s;
        request.subject = u"Photos"_s;
        request.partSizeText = u"1000"_s;
        request.paths = {u"/a/b"_s, u"/a/c"_s};
        request.memoText = u"Hello"_s;
        // Taken with every field set, so that each later change is measured against a full
        // request.
        const QByteArray before = seriesFingerprint(request);

        SeriesRequest same = request;
        same.recipients = u" you@example.org "_s; // as the letters trim them
        same.memoText = u"edited since"_s;
        QCOMPARE(seriesFingerprint(same), before);

        // Each branch changes exactly one field. The last one turns {"/a/b", "/a/c"} into
        // {"/a/b/a/c"}, the same characters joined with no separator, so the fingerprint must keep
        // the boundaries between paths.
        if (change == u"sender"_s)
            request.sender += u'x';
        else if (change == u"recipients"_s)
            request.recipients += u", more@example.org"_s;
        else if (change == u"subject"_s)
            request.subject += u'!';
        else if (change == u"part size"_s)
            request.partSizeText = u"100"_s;
        else // one list must not read as another joined differently
            request.paths = {u"/a/b/a/c"_s};
        QVERIFY(seriesFingerprint(request) != before);
    }

    // Only the intact row may be offered for resuming. Every other row breaks the point or its
    // volumes in one way, either before the point is saved or on disk after it.
    void resumableOnlyWhileWhole_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("intact") << QString() << true;
        QTest::newRow("a volume gone") << u"volume gone"_s << false;
        QTest::newRow("a volume more") << u"volume more"_s << false;
        QTest::newRow("other fields") << u"fingerprint"_s << false;
        QTest::newRow("unreadable point") << u"garbage"_s << false;
        QTest::newRow("a volume changed, same size") << u"volume changed"_s << false;
        QTest::newRow("a volume of another size") << u"volume longer"_s << false;
        QTest::newRow("a link in place of a volume") << u"volume link"_s << false;
        QTest::newRow("a FIFO in place of a volume") << u"volume fifo"_s << false;
        QTest::newRow("a link in place of the point") << u"point link"_s << false;
        QTest::newRow("a FIFO in place of the point") << u"point fifo"_s << false;
        QTest::newRow("older point without volume records") << u"no records"_s << false;
        QTest::newRow("id ending the header") << u"id >"_s << false;
        QTest::newRow("id with a blank") << u"id blank"_s << false;
        QTest::newRow("id with NUL") << u"id nul"_s << false;
    }

    // Three 100-byte volumes and a point at letter 3 of 4 with fingerprint "f1".
    void resumableOnlyWhileWhole() {
        QFETCH(QString, damage);
        QFETCH(bool, resumable);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100, 100}));
        ResumePoint point{u"abc"_s, 3, 4, "f1", {u"Hello"_s}, recordVolumes(fx.input.volumes)};
        // The id and record damages go into the point before it is saved, so the saved file is
        // well formed yet describes a series that must not be offered.
        if (damage == u"no records"_s)
            point.volumes.clear();
        else if (damage == u"id >"_s)
            point.seriesId = u"abc>"_s;
        else if (damage == u"id blank"_s)
            point.seriesId = u"ab c"_s;
        else if (damage == u"id nul"_s)
            point.seriesId = u"ab"_s + QChar(0) + u'c';
        // The damages below act on the saved files themselves.
        saveResumePoint(fx.input.workDir, point);
        const QString resumeFile = fx.input.workDir + u"series.resume"_s;
        // The link targets made by linkToCopy live in this folder, which lasts to the end of the
        // test, so a link still resolves when resumableSeries reads it.
        QTemporaryDir outside;

        // "volume changed" keeps the length at 100 bytes, so only a content check can see it,
        // while "volume longer" writes 101 bytes. "volume more" adds a volume 4 beyond the three
        // recorded, and "volume gone" removes the last one.
        if (damage == u"volume gone"_s)
            QVERIFY(QFile::remove(VolumePath(fx.input.workDir, 3)));
        else if (damage == u"volume more"_s)
            QVERIFY(writeFile(VolumePath(fx.input.workDir, 4), "x"));
        else if (damage == u"garbage"_s)
            QVERIFY(writeFile(resumeFile, "{not json"));
        else if (damage == u"volume changed"_s)
            QVERIFY(writeFile(VolumePath(fx.input.workDir, 2), QByteArray(100, 'x')));
        else if (damage == u"volume longer"_s)
            QVERIFY(writeFile(VolumePath(fx.input.workDir, 2), QByteArray(101, '\0')));
        else if (damage == u"volume link"_s)
            QVERIFY(linkToCopy(VolumePath(fx.input.workDir, 2), outside));
        else if (damage == u"volume fifo"_s)
            QVERIFY(makeFifo(VolumePath(fx.input.workDir, 3)));
        else if (damage == u"point link"_s)
            QVERIFY(linkToCopy(resumeFile, outside));
        else if (damage == u"point fifo"_s)
            QVERIFY(makeFifo(resumeFile));
        // The "fingerprint" row asks with "f2" against the saved "f1", so a point saved for
        // another request is not offered.
        const QByteArray fingerprint = damage == u"fingerprint"_s ? "f2" : "f1";

        // The result is compared with the point as it was built, not as it was saved, so every
        // field listed below must survive the round trip.
        const std::optional<ResumePoint> found = resumableSeries(fx.input.workDir, fingerprint);
        QCOMPARE(found.has_value(), resumable);
        if (resumable) {
            QCOMPARE(found->seriesId, point.seriesId);
            QCOMPARE(found->nextLetter, 3);
            QCOMPARE(found->bodyLines, point.bodyLines);
            QCOMPARE(found->volumes, point.volumes);
        }
    }

    // The offer may be old by the time Send is pressed.
    void volumesCheckedAgainWhenResuming() {
        // The first call passes on intact volumes. Then volume 2 is overwritten with bytes of the
        // same length, and the second call with the same point must be refused, so
        // resumedSeriesInput checks the volumes again instead of trusting the earlier offer.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100}));
        SeriesRequest request;
        // Only appDir is set. The volume check needs nothing else from the request.
        request.appDir = fx.app.path();
        const ResumePoint point{u"abc"_s, 2, 3, "f", {}, recordVolumes(fx.input.volumes)};
        QCOMPARE(errorOf([&] { resumedSeriesInput(request, point); }), QString());
        QVERIFY(writeFile(VolumePath(fx.input.workDir, 2), QByteArray(100, 'x')));
        const std::optional<AppError> failure =
            failureOf([&] { resumedSeriesInput(request, point); });
        QVERIFY(failure && failure->isRefusal());
    }

    // A link in place of the point is replaced, never written through.
    void savingReplacesALink() {
        // "theirs" must survive both the save and the removal, so neither step may follow the link
        // to its target.
        SendFixture fx;
        QTemporaryDir outside;
        const QString target = outside.filePath(u"elsewhere"_s);
        QVERIFY(writeFile(target, "theirs"));
        const QString resumeFile = fx.input.workDir + u"series.resume"_s;
        QVERIFY(QFile::link(target, resumeFile));

        saveResumePoint(fx.input.workDir, {u"abc"_s, 1, 2, "f", {}, {}});
        QCOMPARE(fileBytes(target), QByteArray("theirs"));
        // The save leaves a plain file where the link was.
        QVERIFY(!QFileInfo(resumeFile).isSymLink());
        removeResumePoint(fx.input.workDir);
        QVERIFY(!QFileInfo(resumeFile).exists());
        QCOMPARE(fileBytes(target), QByteArray("theirs"));
    }

    // The point follows the letters the server accepts and goes with the last.
    void pointFollowsTheSend() {
        // Traced with three volumes, four letters in all. The server refuses RCPT in transaction
        // 2, so letter 1 arrives and the point says 2. After resuming on a second server, that
        // server receives letters 2, 3 and 4, which makes 3 messages, and the point is gone.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100, 100}));
        TestSmtpServer refusing({u"--refuse-rcpt-at"_s, u"2"_s});
        SmtpClient client;
        QCOMPARE(errorOf([&] { connectRelay(client, relayOf(refusing.relay())); }), QString());
        const ResumePoint start{u"5e1"_s,
                                1,
                                fx.input.letterCount(),
                                "f",
                                fx.input.bodyLines,
                                recordVolumes(fx.input.volumes)};
        QVERIFY(!errorOf([&] { sendResumable(client, fx.input, {}, start, english()); }).isEmpty());
        const std::optional<ResumePoint> broken = resumableSeries(fx.input.workDir, "f");
        QVERIFY(broken);
        QCOMPARE(broken->nextLetter, 2);

        // A new server on a new connection through the same client, so the resumed send starts the
        // relay's count afresh.
        TestSmtpServer accepting;
        QCOMPARE(errorOf([&] { connectRelay(client, relayOf(accepting.relay())); }), QString());
        QCOMPARE(errorOf([&] { sendResumable(client, fx.input, {}, *broken, english()); }),
                 QString());
        QCOMPARE(accepting.messages().size(), 3);
        QVERIFY(!QFile::exists(fx.input.workDir + u"series.resume"_s));
    }

    // A point written before the closing letter could go without unpack.exe
    // still resumes, with the program.
    void olderPointStillResumes() {
        // Saves a point, then removes the "unpacker" key from its JSON to mimic an older file. The
        // point must still be offered, and the missing key must read as false, so the unpacker is
        // sent again.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100}));
        const QString path = fx.input.workDir + u"series.resume"_s;
        saveResumePoint(fx.input.workDir,
                        {u"0a1"_s, 2, 3, "f", {u"Hi"_s}, recordVolumes(fx.input.volumes)});
        QJsonObject json = QJsonDocument::fromJson(fileBytes(path)).object();
        json.remove(u"unpacker"_s);
        QVERIFY(writeFile(path, QJsonDocument(json).toJson()));
        const std::optional<ResumePoint> point = resumableSeries(fx.input.workDir, "f");
        QVERIFY(point);
        QCOMPARE(point->nextLetter, 2);
        QVERIFY(!point->withoutUnpacker);
    }

    // A temporary reply (4xx) yields the "later" text, naming the next letter. A permanent one
    // yields the "refused" text, which names no letter, yet in both cases the point stands at the
    // letter that failed. Only the permanent refusal of the unpacker sets withoutUnpacker; a 450
    // for it leaves it false.
    void refusalsSayWhatHappened_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("nextLetter");
        QTest::addColumn<bool>("withoutUnpacker");
        // Each chained arg fills the lowest placeholder still open. For example,
        // later.arg(reply).arg(1).arg(2) gives "Letters delivered: 1 of 4 … resumes from letter
        // 2". The four letters are the three volume letters and the closing one.
        const QString later = u"The SMTP server asked to try again later. Its reply: \"%1\". "
                              "Letters delivered: %2 of 4. The next \"Send by Lorvane\" resumes "
                              "from letter %3."_s;
        const QString refused =
            u"The SMTP server refused %1. Its reply: \"%2\". Letters delivered: %3 of 4."_s;
        const QString blocked = u"552 5.7.0 executables are blocked for security"_s;
        QTest::newRow("450 at MAIL of letter 2")
            << QStringList{u"--reply"_s, u"MAIL"_s, u"450 4.7.1 slow down"_s,
                           u"--from-transaction"_s, u"2"_s}
            << later.arg(u"450 4.7.1 slow down"_s).arg(1).arg(2) << 2 << false;
        QTest::newRow("421 at MAIL of letter 3")
            << QStringList{u"--reply"_s, u"MAIL"_s, u"421 4.7.0 too many messages"_s,
                           u"--from-transaction"_s, u"3"_s}
            << later.arg(u"421 4.7.0 too many messages"_s).arg(2).arg(3) << 3 << false;
        QTest::newRow("450 after the data of letter 3")
            << QStringList{u"--after-data-reply"_s, u"450 4.2.1 mailbox busy"_s,
                           u"--from-transaction"_s, u"3"_s}
            << later.arg(u"450 4.2.1 mailbox busy"_s).arg(2).arg(3) << 3 << false;
        // Without --from-transaction the reply applies from the first letter, so nothing is
        // delivered and the next letter is 1.
        QTest::newRow("421 after the data of letter 1")
            << QStringList{u"--after-data-reply"_s, u"421 4.3.2 shutting down"_s}
            << later.arg(u"421 4.3.2 shutting down"_s).arg(0).arg(1) << 1 << false;
        QTest::newRow("closing letter 450 for its unpacker")
            << QStringList{u"--refuse-exe"_s, u"450 4.7.1 scanner busy"_s}
            << later.arg(u"450 4.7.1 scanner busy"_s).arg(3).arg(4) << 4 << false;
        QTest::newRow("550 at MAIL")
            << QStringList{u"--reply"_s, u"MAIL"_s, u"550 5.7.1 sender blocked"_s,
                           u"--from-transaction"_s, u"2"_s}
            << refused.arg(u"the sender's address"_s, u"550 5.7.1 sender blocked"_s).arg(1) << 2
            << false;
        QTest::newRow("554 after the data of a volume letter")
            << QStringList{u"--after-data-reply"_s, u"554 5.7.1 spam"_s, u"--from-transaction"_s,
                           u"2"_s}
            << refused.arg(u"the letter"_s, u"554 5.7.1 spam"_s).arg(1) << 2 << false;
        QTest::newRow("closing letter refused for its unpacker")
            << QStringList{u"--refuse-exe"_s, blocked}
            << u"All 3 volume letters were delivered, but the SMTP server refused the closing "
               "letter, which carries unpack.exe. Its reply: \"%1\". The recipient can open "
               "a.7z.001 with any 7-Zip program. The next \"Send by Lorvane\" offers to send the "
               "closing letter without unpack.exe."_s.arg(blocked)
            << 4 << true;
    }

    // The message says what the server did and how far the series came; the
    // point stands where the next send goes on.
    void refusalsSayWhatHappened() {
        // nextLetter also fixes how many messages the server must hold: nextLetter − 1, since
        // every letter before the one that failed was delivered.
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        QFETCH(int, nextLetter);
        QFETCH(bool, withoutUnpacker);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100, 100}));
        TestSmtpServer server(options);
        SmtpClient client;
        const ResumePoint start{u"a1"_s,
                                1,
                                fx.input.letterCount(),
                                "f",
                                fx.input.bodyLines,
                                recordVolumes(fx.input.volumes)};
        QCOMPARE(sendFrom(fx, client, server.relay(), start), message);
        QCOMPARE(server.messages().size(), nextLetter - 1);
        const std::optional<ResumePoint> point = resumableSeries(fx.input.workDir, "f");
        QVERIFY(point);
        QCOMPARE(point->nextLetter, nextLetter);
        QCOMPARE(point->withoutUnpacker, withoutUnpacker);
    }

    // Against a server that refuses executables: every volume arrives, and
    // the resumed send finishes the thread with a closing letter that tells
    // the recipient why unpack.exe is missing.
    void closingLetterWithoutUnpacker() {
        // Two volumes, so three letters.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100}));
        fx.input.bodyLines = {u"Hello,"_s, u"the photos."_s};
        // The server stays up for both sends, so its messages gather across them: letters 0 and 1
        // come from the first send, letter 2 from the resumed one.
        TestSmtpServer server({u"--refuse-exe"_s, u"554 5.7.1 blocked for security"_s});
        SmtpClient client;
        const ResumePoint start{u"b1"_s,
                                1,
                                fx.input.letterCount(),
                                "f",
                                fx.input.bodyLines,
                                recordVolumes(fx.input.volumes)};
        QVERIFY(sendFrom(fx, client, server.relay(), start).startsWith(u"All 2 volume letters"_s));
        const std::optional<ResumePoint> point = resumableSeries(fx.input.workDir, "f");
        QVERIFY(point && point->withoutUnpacker);

        // The request carries only what resumedSeriesInput needs next to the point. Its result
        // replaces fx.input, so the second sendFrom sends what the resumed series built.
        SeriesRequest request;
        request.appDir = fx.input.appDir;
        request.sender = fx.input.sender;
        request.recipients = fx.input.recipients;
        request.subject = fx.input.subject;
        request.sendMessages = english();
        fx.input = resumedSeriesInput(request, *point);
        QCOMPARE(sendFrom(fx, client, server.relay(), *point), QString());
        QVERIFY(!QFile::exists(fx.input.workDir + u"series.resume"_s));

        QTemporaryDir payloads;
        const QJsonArray letters = parseMails(server.messages(), payloads.path());
        QCOMPARE(letters.size(), 3);
        const QJsonObject closing = letters[2].toObject();
        // The closing letter has the bare subject without a part number, and its In-Reply-To names
        // the first letter, which keeps it in the same thread.
        QCOMPARE(closing.value(u"subject"_s).toString(), u"Holiday photos"_s);
        QCOMPARE(closing.value(u"In-Reply-To"_s).toString(),
                 letters[0].toObject().value(u"Message-ID"_s).toString());
        const QJsonArray attachments = closing.value(u"attachments"_s).toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments[0].toObject().value(u"filename"_s).toString(), u"message.txt"_s);
        // Line ends are turned to "\n" before comparing. The body is the sender's lines followed
        // by the added note about unpack.exe.
        QCOMPARE(closing.value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s),
                 u"Hello,\nthe photos.\nThe unpacking program unpack.exe was held back by the "
                 "mail server; any 7-Zip program opens a.7z.001."_s);
    }
};

// Runs the suite with a core application only, with no GUI. The .moc include that follows is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSeriesResume)
#include "tst_seriesresume.moc"
