// What a broken series keeps beside its volumes, and when it may be resumed.
#include "SendFixture.h"

#include "delivery/SeriesResume.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSeriesResume : public QObject {
    Q_OBJECT
  private slots:
    void fingerprintCoversWhatMakesTheSeries_data() {
        QTest::addColumn<QString>("change");
        for (const char *change : {"sender", "recipients", "subject", "part size", "paths"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void fingerprintCoversWhatMakesTheSeries() {
        QFETCH(QString, change);
        SeriesRequest request;
        request.sender = u"me@example.org"_s;
        request.recipients = u"you@example.org"_s;
        request.subject = u"Photos"_s;
        request.partSizeText = u"1000"_s;
        request.paths = {u"/a/b"_s, u"/a/c"_s};
        request.memoText = u"Hello"_s;
        const QByteArray before = seriesFingerprint(request);

        SeriesRequest same = request;
        same.recipients = u" you@example.org "_s; // as the letters trim them
        same.memoText = u"edited since"_s;
        QCOMPARE(seriesFingerprint(same), before);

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

    void resumableOnlyWhileWhole_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("resumable");
        QTest::newRow("intact") << QString() << true;
        QTest::newRow("a volume gone") << u"volume gone"_s << false;
        QTest::newRow("a volume more") << u"volume more"_s << false;
        QTest::newRow("other fields") << u"fingerprint"_s << false;
        QTest::newRow("unreadable point") << u"garbage"_s << false;
    }

    void resumableOnlyWhileWhole() {
        QFETCH(QString, damage);
        QFETCH(bool, resumable);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100, 100}));
        const ResumePoint point{u"abc"_s, 3, 4, "f1", {u"Hello"_s}};
        saveResumePoint(fx.input.workDir, point);

        if (damage == u"volume gone"_s)
            QVERIFY(QFile::remove(VolumePath(fx.input.workDir, 3)));
        else if (damage == u"volume more"_s)
            QVERIFY(writeFile(VolumePath(fx.input.workDir, 4), "x"));
        else if (damage == u"garbage"_s)
            QVERIFY(writeFile(fx.input.workDir + u"series.resume"_s, "{not json"));
        const QByteArray fingerprint = damage == u"fingerprint"_s ? "f2" : "f1";

        const std::optional<ResumePoint> found = resumableSeries(fx.input.workDir, fingerprint);
        QCOMPARE(found.has_value(), resumable);
        if (resumable) {
            QCOMPARE(found->seriesId, point.seriesId);
            QCOMPARE(found->nextLetter, 3);
            QCOMPARE(found->bodyLines, point.bodyLines);
        }
    }

    // The point follows the letters the server accepts and goes with the last.
    void pointFollowsTheSend() {
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100, 100, 100}));
        TestSmtpServer refusing({u"--refuse-rcpt-at"_s, u"2"_s});
        SmtpClient client;
        QCOMPARE(errorOf([&] { connectRelay(client, relayOf(refusing.relay())); }), QString());
        const ResumePoint start{u"s1"_s, 1, fx.input.letterCount(), "f", fx.input.bodyLines};
        QVERIFY(!errorOf([&] { sendResumable(client, fx.input, {}, start); }).isEmpty());
        const std::optional<ResumePoint> broken = resumableSeries(fx.input.workDir, "f");
        QVERIFY(broken);
        QCOMPARE(broken->nextLetter, 2);

        TestSmtpServer accepting;
        QCOMPARE(errorOf([&] { connectRelay(client, relayOf(accepting.relay())); }), QString());
        QCOMPARE(errorOf([&] { sendResumable(client, fx.input, {}, *broken); }), QString());
        QCOMPARE(accepting.messages().size(), 3);
        QVERIFY(!QFile::exists(fx.input.workDir + u"series.resume"_s));
    }
};

QTEST_GUILESS_MAIN(TestSeriesResume)
#include "tst_seriesresume.moc"
