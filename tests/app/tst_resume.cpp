// A series whose send broke off, finished later through the send dialog.
#include "TestAppDir.h"
#include "TestSupport.h"
#include "app/umain.h"
#include "delivery/MailTools.h"
#include "delivery/uSendDialog.h"
#include "settings/DefaultSettings.h"
#include "widgets/DropCombo.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLetters = 5; // four volumes of 50 KB and the closing letter

// The main window with files to send, 7-Zip and an unpacker in its folder.
struct Sender {
    TestAppDir dir{true};
    QStringList files;
    std::unique_ptr<TfoMain> main;
    CapturedPrompts prompts;

    // language: the code the settings file starts the program in.
    explicit Sender(const QByteArray &language = "EN") {
        writeFile(dir.file(u"lorvane.ini"_s),
                  defaultSettingsBytes().replace("default=EN", QByteArray("default=" + language)));
        writeFile(dir.file(u"unpack.exe"_s), "unpacker program");
        files = {dir.file(u"in/data.bin"_s), dir.file(u"in/заметки.txt"_s)};
        writeFile(files[0], randomBytes(150 * 1024, 7));
        writeFile(files[1], "a few words\n");
        main = std::make_unique<TfoMain>(dir.path());
        main->addAttachments(files);
        main->DBComboBoxEh4->setEditText(u"50"_s);
        main->show();
    }

    TfoSendDialog *dialog() const { return main->foSendDialog; }

    // Opens the send dialog as the menu does; inside, look() sees it as it
    // opened, then Send goes to relay and the dialog is closed again.
    void sendThrough(const QString &relay, const std::function<void(TfoSendDialog *)> &look = {}) {
        QTimer::singleShot(0, [&] {
            if (look)
                look(dialog());
            dialog()->edRelay->setText(relay);
            dialog()->SpeedButton1->click();
            dialog()->SpeedButton2->click();
        });
        main->SendbyLorvane1->trigger();
    }

    // The resume offer as the dialog shows it on opening, "" when none;
    // offerHasItsRow tells whether it had a row of its own, the dialog grown by it.
    bool offerHasItsRow = false;
    QString offer() {
        QString shown;
        QTimer::singleShot(0, [&] {
            const QCheckBox *box = dialog()->cbResume;
            if (box->isVisibleTo(dialog()) && box->isChecked()) {
                shown = box->text();
                offerHasItsRow =
                    box->geometry().bottom() < dialog()->Bevel1->y() &&
                    dialog()->frameGeometry().height() == 200 + box->sizeHint().height();
            }
            dialog()->SpeedButton2->click();
        });
        main->SendbyLorvane1->trigger();
        return shown;
    }
};

QString subjectOf(const QJsonValue &letter) {
    return letter.toObject().value(u"subject"_s).toString();
}

// The volumes of the parsed letters joined and unpacked by 7-Zip give back files.
void unpacksToTheFiles(const QTemporaryDir &payloads, int volumes, const QStringList &files) {
    const QDir joined(payloads.filePath(u"joined"_s));
    QVERIFY(QDir().mkpath(joined.path()));
    for (int i = 1; i <= volumes; ++i) {
        const QString name = u"a.7z.00%1"_s.arg(i);
        QVERIFY(QFile::copy(payloads.filePath(u"%1/%2"_s.arg(i).arg(name)), joined.filePath(name)));
    }
    QVERIFY(runSevenZip({u"x"_s, u"-y"_s, u"-oout"_s, u"a.7z.001"_s}, joined.path()));
    for (const QString &file : files)
        QCOMPARE(fileBytes(joined.filePath(u"out/"_s + QFileInfo(file).fileName())),
                 fileBytes(file));
}

} // namespace

class TestResume : public QObject {
    Q_OBJECT
  private slots:
    // Refused at letter 3, then at letter 4 by the next server, then finished
    // by a third: the letters of all three together are one whole series.
    void brokenSeriesFinishesAcrossServers() {
        Sender sender;
        TestSmtpServer first({u"--refuse-rcpt-at"_s, u"3"_s});
        TestSmtpServer second({u"--refuse-rcpt-at"_s, u"2"_s});
        TestSmtpServer third;

        sender.sendThrough(first.relay());
        QCOMPARE(sender.prompts.errors.size(), 1);
        QCOMPARE(first.messages().size(), 2);
        QCOMPARE(sender.offer(), u"Resume from letter 3 of 5"_s);
        QVERIFY(sender.offerHasItsRow);

        sender.sendThrough(second.relay());
        QCOMPARE(second.messages().size(), 1);
        QCOMPARE(sender.offer(), u"Resume from letter 4 of 5"_s);

        QList<int> counters; // letter and letter count as "Job done" shows
        sender.prompts.onMessage = [&] {
            counters << sender.dialog()->CurrentLetter << sender.dialog()->LetterCount;
        };
        sender.sendThrough(third.relay());
        QCOMPARE(sender.prompts.messages.last(), u"Job done"_s);
        QCOMPARE(counters, (QList<int>{kLetters, kLetters}));
        QCOMPARE(third.messages().size(), 2);
        QCOMPARE(sender.offer(), QString()); // a whole series leaves nothing to resume

        // The letters as the recipient collects them.
        QTemporaryDir payloads;
        const QJsonArray letters =
            parseMails(first.messages() + second.messages() + third.messages(), payloads.path());
        QCOMPARE(letters.size(), kLetters);
        const QString root = letters[0].toObject().value(u"Message-ID"_s).toString();
        QVERIFY(!root.isEmpty());
        for (int i = 1; i <= kLetters; ++i) {
            const QJsonObject letter = letters[i - 1].toObject();
            QCOMPARE(subjectOf(letter), i < kLetters ? u"Test (Part 00%1/5)"_s.arg(i) : u"Test"_s);
            QCOMPARE(letter.value(u"In-Reply-To"_s).toString(), i == 1 ? QString() : root);
        }
        unpacksToTheFiles(payloads, kLetters - 1, sender.files);
        // Resuming wrote no second block into the letter text.
        QCOMPARE(sender.main->Memo1->toPlainText().count(u"Letters generated by Lorvane"_s), 1);
    }

    // Tried as a new user would against a server that refuses executables:
    // every volume arrives, the message says what the recipient can do, and
    // the next send finishes the thread with a closing letter without the program.
    void serverThatRefusesExecutables() {
        Sender sender;
        const QString blocked = u"552 5.7.0 Executables are blocked for security"_s;
        TestSmtpServer server({u"--refuse-exe"_s, blocked});
        sender.sendThrough(server.relay());
        QCOMPARE(sender.prompts.errors,
                 QStringList{u"All 4 volume letters were delivered, but the SMTP server refused "
                             "the closing letter, which carries unpack.exe. Its reply: \"%1\". "
                             "The recipient can open a.7z.001 with any 7-Zip program. The next "
                             "\"Send by Lorvane\" offers to send the closing letter without "
                             "unpack.exe."_s.arg(blocked)});
        QCOMPARE(server.messages().size(), kLetters - 1);
        QCOMPARE(sender.offer(), u"Send the closing letter without unpack.exe"_s);

        sender.sendThrough(server.relay());
        QCOMPARE(sender.prompts.messages.last(), u"Job done"_s);
        QCOMPARE(sender.offer(), QString());

        QTemporaryDir payloads;
        const QJsonArray letters = parseMails(server.messages(), payloads.path());
        QCOMPARE(letters.size(), kLetters);
        const QJsonObject closing = letters[kLetters - 1].toObject();
        QCOMPARE(subjectOf(closing), u"Test"_s);
        QCOMPARE(closing.value(u"In-Reply-To"_s).toString(),
                 letters[0].toObject().value(u"Message-ID"_s).toString());
        const QJsonArray attachments = closing.value(u"attachments"_s).toArray();
        QCOMPARE(attachments.size(), 1);
        QCOMPARE(attachments[0].toObject().value(u"filename"_s).toString(), u"message.txt"_s);
        const QString volumeText = letters[0].toObject().value(u"body"_s).toString();
        QCOMPARE(closing.value(u"body"_s).toString(),
                 volumeText + u"\nThe unpacking program unpack.exe was held back by the mail "
                              "server; any 7-Zip program opens a.7z.001."_s);
        unpacksToTheFiles(payloads, kLetters - 1, sender.files);
    }

    // A server that puts the sender off: the message says so in the user's
    // language, and the next send resumes where it stopped.
    void temporaryRefusalInTheUsersLanguage() {
        Sender sender("RU");
        TestSmtpServer busy({u"--reply"_s, u"MAIL"_s, u"450 4.7.1 Try again later"_s,
                             u"--from-transaction"_s, u"3"_s});
        TestSmtpServer accepting;
        sender.sendThrough(busy.relay());
        QCOMPARE(sender.prompts.errors,
                 QStringList{u"Почтовый сервер попросил повторить попытку позже. Его ответ: "
                             "\"450 4.7.1 Try again later\". Доставлено писем: 2 из 5. Следующая "
                             "команда \"Send by Lorvane\" продолжит с письма 3."_s});
        QCOMPARE(sender.offer(), u"Resume from letter 3 of 5"_s);
        sender.sendThrough(accepting.relay());
        QCOMPARE(sender.prompts.messages.last(), u"Job done"_s);
        QCOMPARE(accepting.messages().size(), 3);
    }

    // The letter text of a Russian series with a Cyrillic file name reads
    // correctly in a mail reader.
    void russianLetterTextReads() {
        Sender sender("RU");
        TestSmtpServer server;
        sender.sendThrough(server.relay());
        QCOMPARE(sender.prompts.messages.last(), u"Job done"_s);
        QTemporaryDir payloads;
        const QJsonArray letters = parseMails(server.messages(), payloads.path());
        QCOMPARE(letters.size(), kLetters);
        for (const QJsonValue &letter : letters) {
            const QJsonObject read = letter.toObject();
            QCOMPARE(read.value(u"body_charset"_s).toString(), u"windows-1251"_s);
            const QString body = read.value(u"body"_s).toString();
            QVERIFY2(body.contains(u"Посланные файлы:"_s) && body.contains(u"заметки.txt"_s) &&
                         body.contains(u"Сохраните файлы, запустите unpack.exe"_s),
                     qPrintable(body));
        }
    }

    void changeGivesAFullSend_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("subject") << u"subject"_s;
        QTest::newRow("recipient") << u"recipient"_s;
        QTest::newRow("part size") << u"size"_s;
        QTest::newRow("file list") << u"files"_s;
        QTest::newRow("mail-client command in between") << u"hand-off"_s;
    }

    void changeGivesAFullSend() {
        QFETCH(QString, change);
        Sender sender;
        TestSmtpServer refusing({u"--refuse-rcpt-at"_s, u"3"_s});
        TestSmtpServer accepting;
        sender.sendThrough(refusing.relay());
        QCOMPARE(sender.offer(), u"Resume from letter 3 of 5"_s);

        TfoMain &main = *sender.main;
        if (change == u"subject"_s)
            main.DBComboBoxEh2->setEditText(u"Other"_s);
        else if (change == u"recipient"_s)
            main.DBComboBoxEh1->setEditText(u"someone@example.org"_s);
        else if (change == u"size"_s)
            main.DBComboBoxEh4->setEditText(u"60"_s);
        else if (change == u"files"_s)
            delete main.ListView1->takeItem(1);
        else
            main.Sendbydefaultemailclient1->trigger();
        QCOMPARE(sender.offer(), QString());

        sender.sendThrough(accepting.relay());
        QCOMPARE(sender.prompts.messages.last(), u"Job done"_s);
        QTemporaryDir payloads;
        const QJsonArray letters = parseMails(accepting.messages(), payloads.path());
        QVERIFY(letters.size() >= 2);
        QVERIFY2(subjectOf(letters[0]).endsWith(u"(Part 001/%1)"_s.arg(letters.size())),
                 qPrintable(subjectOf(letters[0])));
        const QString firstAttempt = parseMails(refusing.messages(), payloads.path())
                                         .at(0)
                                         .toObject()
                                         .value(u"Message-ID"_s)
                                         .toString();
        QVERIFY(letters[0].toObject().value(u"Message-ID"_s).toString() != firstAttempt);
    }
};

QTEST_MAIN(TestResume)
#include "tst_resume.moc"
