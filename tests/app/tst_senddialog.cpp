// The send dialog: opening and closing, the progress display, and the whole
// series sent to a real SMTP server on loopback.
#include "TestAppDir.h"
#include "TestSupport.h"
#include "app/umain.h"
#include "delivery/MailTools.h"
#include "delivery/uSendDialog.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A program folder with 7-Zip, an unpacker and files to send.
struct Fixture {
    TestAppDir dir{true};
    QStringList files;
    Fixture(bool withUnpacker = true) {
        if (withUnpacker)
            writeFile(dir.file(u"unpack.exe"_s), "unpacker program");
        QDir(dir.path()).mkpath(u"in"_s);
        files = {dir.file(u"in/data.bin"_s), dir.file(u"in/заметки и план.txt"_s)};
        writeFile(files[0], randomBytes(150 * 1024, 3));
        writeFile(files[1], "a few words\n");
    }
};

} // namespace

class TestSendDialog : public QObject {
    Q_OBJECT
  private slots:
    void openingAndClosing() {
        TestAppDir dir;
        TfoMain main(dir.path());
        main.DBComboBoxEh3->setEditText(u"Me <me@x.org>"_s);
        main.Refreshfilesize();
        QTimer::singleShot(0, [&] {
            TfoSendDialog *dialog = main.foSendDialog;
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(dialog->windowTitle(), u"Send mail"_s);
            QCOMPARE(dialog->edRelay->text(), u"localhost"_s);
            QCOMPARE(dialog->lbFrom->text(), u"Me <me@x.org>"_s);
            QCOMPARE(dialog->lbTo->text(), u"recipient@example.com"_s);
            QCOMPARE(dialog->lbAttachedFiles->text(), main.lbAttachedFiles->text());
            QVERIFY(dialog->SpeedButton1->isEnabled());
            QCOMPARE(dialog->SpeedButton2->text(), u"Cancel"_s);
            QCOMPARE(dialog->ProgressBar1->value(), 50);
            // 200 high from the first opening on, frame and caption included,
            // and centred as a whole.
            const QRect outer = dialog->frameGeometry();
            const QRect screen = dialog->screen()->geometry();
            QCOMPARE(outer.height(), 200);
            QCOMPARE(outer.top() - screen.top(), (screen.height() - 200) / 2);
            QCOMPARE(outer.left() - screen.left(), (screen.width() - outer.width()) / 2);
            dialog->edRelay->clear();
            dialog->SpeedButton2->click();
        });
        main.SendbyLorvane1->trigger();
        QVERIFY(!main.foSendDialog->isVisible());
        // An emptied relay field is saved as an empty value, not the default.
        const IniStore ini(dir.file(u"lorvane.ini"_s));
        QCOMPARE(ini.readString(u"system"_s, u"account"_s, u"missing"_s), QString());
    }

    void relayUnfitToKeepIsNotSaved_data() {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<QString>("why"); // the start of the message shown, if any
        QTest::newRow("line breaks") << u"relay\r\n[system]\r\naccount=evil"_s << QString();
        QTest::newRow("password") << u"smtp://alice:secret@mail.example.com"_s << QString();
        QTest::newRow("password behind %3A")
            << u"smtp://alice%3Asecret@mail.example.com"_s << QString();
        QTest::newRow("letter Windows-1251 lacks")
            << u"smtp://\u00e9lise@mail.example.com"_s
            << u"The SMTP server \"smtp://\u00e9lise@mail.example.com\" is not saved: "
               "lorvane.ini is Windows-1251 text, which has no \"\u00e9\""_s;
        QTest::newRow("character beyond 16 bits")
            << u"smtp://\U0001F600@mail.example.com"_s
            << u"The SMTP server \"smtp://\U0001F600@mail.example.com\" is not saved: "
               "lorvane.ini is Windows-1251 text, which has no \"\U0001F600\""_s;
    }

    void relayUnfitToKeepIsNotSaved() {
        QFETCH(QString, relay);
        QFETCH(QString, why);
        TestAppDir dir;
        TfoMain main(dir.path());
        CapturedPrompts captured;
        const QByteArray before = fileBytes(dir.file(u"lorvane.ini"_s));
        QTimer::singleShot(0, [&] {
            main.foSendDialog->edRelay->setText(relay);
            QCOMPARE(main.foSendDialog->edRelay->text(), relay);
            main.foSendDialog->SpeedButton2->click();
        });
        main.SendbyLorvane1->trigger();
        QCOMPARE(fileBytes(dir.file(u"lorvane.ini"_s)), before);
        QCOMPARE(captured.messages.size(), why.isEmpty() ? 0 : 1);
        if (!why.isEmpty())
            QVERIFY2(captured.messages.first().startsWith(why),
                     qPrintable(captured.messages.first()));
    }

    void progressHandler_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("letterText");
        QTest::newRow("1999: nothing") << qint64(1999) << 7 << u"Letter"_s;
        QTest::newRow("2001: nothing") << qint64(2001) << 7 << u"Letter"_s;
        QTest::newRow("2000") << qint64(2000) << 1 << u"1.95 KB "_s;
        QTest::newRow("70 x 2000") << qint64(140000) << 99 << u"136.72 KB "_s;
        QTest::newRow("71 x 2000: full") << qint64(142000) << 100 << u"138.67 KB "_s;
    }
    void progressHandler() {
        QFETCH(qint64, count);
        QFETCH(int, bar);
        QFETCH(QString, letterText);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TestAppDir dir;
        TfoMain main(dir.path());
        TfoSendDialog dialog(main.AppDir, &main);
        dialog.ProgressBar2->setValue(7);
        dialog.CurrentFileSize = 100 * 1024;
        dialog.CurrentLetter = 3;
        dialog.LetterCount = 4;
        dialog.IdSMTP1Work(count);
        QCOMPARE(dialog.ProgressBar2->value(), bar);
        QCOMPARE(dialog.Label10->text(), letterText);
        QCOMPARE(dialog.Label11->text(), bar == 7 ? u"Total progress"_s : u"3 / 4"_s);
        QLocale::setDefault(QLocale::c());
    }

    void sendsTheWholeSeries() {
        Fixture fx;
        TestSmtpServer server;
        QVERIFY(server.port());
        TfoMain main(fx.dir.path());
        main.addAttachments(fx.files);
        main.DBComboBoxEh4->setEditText(u"50"_s);
        main.DBComboBoxEh1->setEditText(u"a@example.com, b@example.com"_s);
        main.Memo1->setPlainText(u".starts with a dot\nHello"_s);
        main.show(); // the body carries the memo's lines as shown
        CapturedPrompts captured;
        QList<int> totals;
        QTimer::singleShot(0, [&] {
            TfoSendDialog *shown = main.foSendDialog;
            shown->edRelay->setText(server.relay());
            captured.onMessage = [&totals, shown] { totals.append(shown->ProgressBar1->value()); };
            shown->SpeedButton1->click();
            shown->SpeedButton2->click();
        });
        main.SendbyLorvane1->trigger();
        TfoSendDialog &dialog = *main.foSendDialog;

        QCOMPARE(captured.errors, QStringList());
        QCOMPARE(captured.messages, QStringList({u"Job done"_s}));
        QCOMPARE(totals, QList<int>({100}));
        QVERIFY(!dialog.SpeedButton1->isEnabled());
        QCOMPARE(dialog.SpeedButton2->text(), u"Close"_s);
        QCOMPARE(dialog.ProgressBar1->value(), 100);
        QCOMPARE(dialog.ProgressBar2->value(), 100);
        QCOMPARE(dialog.LetterCount, 5);
        QVERIFY(dialog.IdSMTP1.Connected()); // kept for the next send

        QTemporaryDir payloads;
        const QJsonArray letters = parseMails(server.messages(), payloads.path());
        QCOMPARE(letters.size(), 5);
        for (int i = 0; i < 5; ++i) {
            const QJsonObject letter = letters[i].toObject();
            const QString expected = i < 4 ? u"Test (Part 00%1/5)"_s.arg(i + 1) : u"Test"_s;
            QCOMPARE(letter[u"subject"_s].toString(), expected);
            QCOMPARE(letter[u"to"_s].toArray().size(), 2);
            const QString body = letter[u"body"_s].toString().replace(u"\r\n"_s, u"\n"_s);
            QVERIFY2(body.startsWith(u".starts with a dot\nHello\n"_s), qPrintable(body.left(60)));
            const QJsonArray attachments = letter[u"attachments"_s].toArray();
            QCOMPARE(attachments[0].toObject()[u"filename"_s].toString(),
                     i < 4 ? u"a.7z.00%1"_s.arg(i + 1) : u"unpack.exe"_s);
            QCOMPARE(attachments[1].toObject()[u"filename"_s].toString(), u"message.txt"_s);
        }
        // The volumes that arrived restore the files.
        QDir joined(payloads.path());
        joined.mkpath(u"joined"_s);
        for (int i = 1; i <= 4; ++i) {
            const QString name = u"a.7z.00%1"_s.arg(i);
            QVERIFY(QFile::copy(payloads.filePath(u"%1/%2"_s.arg(i).arg(name)),
                                joined.filePath(u"joined/"_s + name)));
        }
        QVERIFY(runSevenZip({u"x"_s, u"-y"_s, u"-oout"_s, u"a.7z.001"_s},
                            joined.filePath(u"joined"_s)));
        for (const QString &file : fx.files)
            QCOMPARE(fileBytes(joined.filePath(u"joined/out/"_s + QFileInfo(file).fileName())),
                     fileBytes(file));
    }

    void closeDuringSendingWaitsForTheEnd() {
        Fixture fx;
        TestSmtpServer server;
        TfoMain main(fx.dir.path());
        main.addAttachments(fx.files);
        main.DBComboBoxEh4->setEditText(u"50"_s);
        main.foSendDialog = new TfoSendDialog(main.AppDir, &main);
        TfoSendDialog *dialog = main.foSendDialog;
        dialog->edRelay->setText(server.relay());
        CapturedPrompts captured;
        bool visibleAtJobDone = false;
        captured.onMessage = [&] { visibleAtJobDone = dialog->isVisible(); };
        bool requested = false;
        QTimer::singleShot(0, [&] {
            // While the letters go out, the user asks to close.
            QObject::connect(dialog->ProgressBar1, &QProgressBar::valueChanged, dialog, [&] {
                if (!requested) {
                    requested = true;
                    dialog->SpeedButton2->click();
                }
            });
            dialog->SpeedButton1->click();
        });
        main.SendbyLorvane1->trigger();
        QVERIFY(requested);
        QVERIFY(visibleAtJobDone);
        QCOMPARE(captured.messages, QStringList({u"Job done"_s}));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(server.messages().size(), 5);
    }

    void failures_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("nothing listens") << u"relay"_s;
        QTest::newRow("unpack.exe missing") << u"unpacker"_s;
        QTest::newRow("sender refused") << u"sender"_s;
    }
    void failures() {
        QFETCH(QString, failure);
        Fixture fx(failure != u"unpacker"_s);
        TestSmtpServer server;
        TfoMain main(fx.dir.path());
        main.addAttachments(fx.files);
        main.DBComboBoxEh4->setEditText(u"50"_s);
        if (failure == u"sender"_s)
            main.DBComboBoxEh3->setEditText(u"me"_s);
        CapturedPrompts captured;
        QTimer::singleShot(0, [&] {
            TfoSendDialog *shown = main.foSendDialog;
            shown->edRelay->setText(failure == u"relay"_s ? u"127.0.0.1:1"_s : server.relay());
            shown->SpeedButton1->click();
            shown->SpeedButton2->click();
        });
        main.SendbyLorvane1->trigger();
        const TfoSendDialog &dialog = *main.foSendDialog;
        QCOMPARE(dialog.lbFrom->text(), main.DBComboBoxEh3->currentText());

        QVERIFY(!captured.messages.contains(u"Job done"_s));
        QVERIFY(!dialog.SpeedButton1->isEnabled());
        QCOMPARE(dialog.SpeedButton2->text(), u"Cancel"_s);
        if (failure == u"relay"_s) {
            QCOMPARE(captured.errors.size(), 1);
            QCOMPARE(server.messages().size(), 0);
            QVERIFY(!QFile::exists(fx.dir.file(u"message.txt"_s)));
        } else if (failure == u"unpacker"_s) {
            QCOMPARE(captured.errors.size(), 1);
            QVERIFY2(captured.errors.first().contains(u"unpack.exe"_s),
                     qPrintable(captured.errors.first()));
            QCOMPARE(server.messages().size(), 4); // the volume letters stay sent
        } else {
            QCOMPARE(captured.messages, QStringList({main.ErrMsg_IncorrectEmailFrom}));
            QCOMPARE(server.messages().size(), 0);
            QVERIFY(!QFile::exists(fx.dir.file(u"message.txt"_s)));
            QCOMPARE(main.Memo1->toPlainText(), u"\n"_s); // untouched
        }
    }
};

QTEST_MAIN(TestSendDialog)
#include "tst_senddialog.moc"
