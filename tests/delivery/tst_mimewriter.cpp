#include "MailTools.h"

#include "delivery/MimeWriter.h"
#include "settings/AppError.h"

#include <QBuffer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestMimeWriter : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir m_dir;

    QString makeFile(const QString &name, qint64 size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7919) % 251);
        const QString path = m_dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }

    MailMessage letter(const QList<qint64> &sizes) {
        MailMessage message;
        message.SetSender(u"Sender <from@example.org>"_s);
        message.SetRecipients(u"to@example.org"_s);
        message.SetSubject(u"Files"_s);
        message.SetBody({u"Hello"_s, QString(), u"Bye"_s});
        for (int i = 0; i < sizes.size(); ++i)
            message.AddFileAttachment(makeFile(u"file%1.bin"_s.arg(i), sizes.at(i)));
        return message;
    }

  private slots:
    void sizeAndProgress_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("bodyLines");
        QTest::newRow("no attachment") << QList<qint64>{} << 3;
        QTest::newRow("empty file") << QList<qint64>{0} << 3;
        QTest::newRow("one byte") << QList<qint64>{1} << 3;
        QTest::newRow("one full line") << QList<qint64>{57} << 3;
        QTest::newRow("line and a byte") << QList<qint64>{58} << 3;
        QTest::newRow("read chunk edge") << QList<qint64>{57 * 1150, 57 * 1150 + 1} << 3;
        QTest::newRow("several chunks") << QList<qint64>{300000, 17} << 3;
        QTest::newRow("text part past several steps") << QList<qint64>{5000} << 300;
    }

    // mimeSize is exact. Progress comes after each write, never before the
    // first; it names every multiple of kProgressStep, grows with every report,
    // ends at the size of everything after the headers, and falls on a line
    // end wherever it is not a multiple of kProgressStep.
    void sizeAndProgress() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, bodyLines);
        MailMessage message = letter(sizes);
        message.SetBody(
            QStringList(bodyLines, u"A line of the letter text, long enough to add up."_s));
        QList<qint64> counts;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QCOMPARE(errorOf([&] {
                     writeMime(out, message, MimeOptions(), [&](qint64 c) { counts.append(c); });
                 }),
                 QString());

        QCOMPARE(mimeSize(message, MimeOptions()), out.size());
        const qint64 headerSize = out.data().indexOf("\r\n\r\n") + 4;
        const QByteArray content = out.data().mid(headerSize);
        QVERIFY(counts.first() > 0);
        QCOMPARE(counts.last(), content.size());
        for (int i = 1; i < counts.size(); ++i)
            QVERIFY(counts.at(i) > counts.at(i - 1));
        for (qint64 step = kProgressStep; step <= content.size(); step += kProgressStep)
            QVERIFY2(counts.contains(step), qPrintable(QString::number(step)));

        qint64 lineEnds = 0;
        for (qint64 count : std::as_const(counts)) {
            const bool lineEnd = content.at(count - 1) == '\n';
            QVERIFY(lineEnd || count % kProgressStep == 0);
            lineEnds += lineEnd;
        }
        // The text part, per file its part header and each Base64 line, the
        // closing boundary; a step may end a line inside the text part too.
        qint64 writes = 2 + sizes.size();
        for (qint64 size : sizes)
            writes += (size + 56) / 57;
        QVERIFY(lineEnds >= writes);
        QVERIFY(lineEnds <= writes + content.size() / kProgressStep);
    }

    void headerTextsRefused_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reason");
        QTest::newRow("subject LF")
            << u"a@b.c"_s << u"d@e.f"_s << u"Hi\nBcc: x@y.z"_s << u"line break"_s;
        QTest::newRow("subject CR")
            << u"a@b.c"_s << u"d@e.f"_s << u"Hi\rthere"_s << u"line break"_s;
        QTest::newRow("sender") << u"a@b.c\r\nBcc: x@y.z"_s << u"d@e.f"_s << u"Hi"_s
                                << u"line break"_s;
        QTest::newRow("recipient") << u"a@b.c"_s << u"d@e.f\nx@y.z"_s << u"Hi"_s << u"line break"_s;
        QTest::newRow("sender with parameters") << u"x@y.z> SIZE=1 BODY=8BITMIME"_s << u"d@e.f"_s
                                                << u"Hi"_s << u"not a plain e-mail address"_s;
        QTest::newRow("recipient with NUL")
            << u"a@b.c"_s << u"d\u0000@e.f"_s << u"Hi"_s << u"not a plain e-mail address"_s;
        QTest::newRow("name with TAB")
            << u"Me\tYou <a@b.c>"_s << u"d@e.f"_s << u"Hi"_s << u"control character"_s;
    }

    void headerTextsRefused() {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, subject);
        QFETCH(QString, reason);
        MailMessage message;
        message.SetSender(sender);
        message.SetRecipients(recipients);
        message.SetSubject(subject);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const std::optional<AppError> failure =
            failureOf([&] { writeMime(out, message, MimeOptions()); });
        QVERIFY(failure && failure->isRefusal());
        QVERIFY2(failure->message().startsWith(u"Message refused: "_s) &&
                     failure->message().contains(reason),
                 qPrintable(failure->message()));
        QCOMPARE(out.size(), 0);
    }

    // Cyrillic subject, display name, file name and body come back from
    // Python's email package as they went in, the text as the Windows-1251 it declares.
    void pythonDecodesCyrillic() {
        const QString subject =
            u"Отчёт за март, итоги квартала и ещё немного текста для переноса строки"_s;
        const QStringList body{u"Привет!"_s, u"a = b"_s, QString(400, QChar(0x0436)),
                               u"trailing space "_s};
        MailMessage message;
        message.SetSender(u"Иван Петров <ivan@example.org>"_s);
        message.SetRecipients(u"one@example.org; Двое <two@example.org>"_s);
        message.SetSubject(subject);
        message.SetBody(body);
        const QString path = makeFile(u"Отчёт 2024.bin"_s, 1000);
        message.AddFileAttachment(path);

        const QString eml = m_dir.filePath(u"cyrillic.eml"_s);
        QFile file(eml);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(errorOf([&] { writeMime(file, message, MimeOptions()); }), QString());
        file.close();
        for (const QByteArray &line : fileBytes(eml).split('\n'))
            QVERIFY(line.size() <= 78);

        const QJsonObject parsed = parseMails({eml}, m_dir.filePath(u"payload"_s)).at(0).toObject();
        QCOMPARE(parsed.value(u"subject"_s).toString(), subject);
        QCOMPARE(parsed.value(u"from"_s).toString(), u"Иван Петров <ivan@example.org>"_s);
        QCOMPARE(parsed.value(u"to"_s).toArray(),
                 (QJsonArray{u"one@example.org"_s, u"two@example.org"_s}));
        QCOMPARE(parsed.value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s), body.join(u'\n'));
        QCOMPARE(parsed.value(u"body_charset"_s).toString(), u"windows-1251"_s);
        QCOMPARE(parsed.value(u"defects"_s).toArray().size(), 0);
        const QJsonObject attachment = parsed.value(u"attachments"_s).toArray().at(0).toObject();
        QCOMPARE(attachment.value(u"filename"_s).toString(), u"Отчёт 2024.bin"_s);
        QCOMPARE(attachment.value(u"content_type"_s).toString(), u"application/octet-stream"_s);
        QCOMPARE(fileBytes(m_dir.filePath(u"payload/1/Отчёт 2024.bin"_s)), fileBytes(path));
    }

    void missingAttachmentFails() {
        MailMessage message = letter({});
        message.AddFileAttachment(m_dir.filePath(u"unpack.exe"_s));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const std::optional<AppError> failure =
            failureOf([&] { writeMime(out, message, MimeOptions()); });
        QVERIFY(failure && !failure->isRefusal());
        QVERIFY2(failure->message().startsWith(u"Cannot read attachment "_s +
                                               m_dir.filePath(u"unpack.exe"_s)),
                 qPrintable(failure->message()));
    }
};

QTEST_GUILESS_MAIN(TestMimeWriter)
#include "tst_mimewriter.moc"
