// The Windows program makes a whole series under Wine: the main window packs
// two files (one with a Cyrillic name) with 7za.exe and sends the letters over
// STARTTLS with alice's login to the relay the host started
// (relay_fixture.sh), or writes them as drafts for the mail client. The host
// then reads the letters with Python's email parser and restores the files
// from the volumes (check_windows_send.py).
#include "TestAppDir.h"
#include "TestSupport.h"
#include "app/umain.h"
#include "delivery/uSendDialog.h"
#include "widgets/DropCombo.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestWindowsSend : public QObject {
    Q_OBJECT

  private slots:
    void sendsTheSeriesOverStartTls() {
        const QString port = QString::fromLatin1(fileBytes(fixture() + u"/port"_s)).trimmed();
        QVERIFY2(!port.isEmpty(), "the relay fixture has not started");
        TestAppDir dir(true);
        TfoMain main(dir.path());
        QVERIFY(addTwoFiles(main, dir, u"originals"_s));

        Prompts::Hooks hooks;
        hooks.askPassword = [](const QString &, const QString &) {
            return std::optional<Prompts::PasswordAnswer>({u"sesame"_s, false});
        };
        CapturedPrompts prompts(hooks);
        QTimer::singleShot(0, [&main, port] {
            TfoSendDialog *dialog = main.foSendDialog;
            dialog->edRelay->setText(u"smtp://alice@127.0.0.1:"_s + port);
            dialog->SpeedButton1->click();
            dialog->SpeedButton2->click();
        });
        main.SendbyLorvane1->trigger();
        QCOMPARE(prompts.errors, QStringList());
        QCOMPARE(prompts.messages, QStringList{u"Job done"_s});
    }

    // The drafts are copied where the host reads them.
    void writesDraftsForTheMailClient() {
        TestAppDir dir(true);
        TfoMain main(dir.path());
        QVERIFY(addTwoFiles(main, dir, u"drafts-originals"_s));

        Prompts::Hooks hooks;
        QList<QUrl> opened;
        hooks.openUrl = [&opened](const QUrl &url) {
            opened.append(url);
            return true;
        };
        CapturedPrompts prompts(hooks);
        main.Sendbydefaultemailclient1->trigger();
        QCOMPARE(prompts.errors, QStringList());
        QCOMPARE(prompts.messages, QStringList{u"Job done"_s});
        QCOMPARE(opened.size(), 1);

        const QDir outbox(opened.first().toLocalFile());
        QDir(fixture()).mkpath(u"drafts"_s);
        const QStringList drafts = outbox.entryList({u"*.eml"_s}, QDir::Files);
        QVERIFY(drafts.size() >= 2);
        for (const QString &name : drafts)
            QVERIFY(QFile::copy(outbox.filePath(name), fixture() + u"/drafts/"_s + name));
    }

  private:
    static QString fixture() { return qEnvironmentVariable("LORVANE_TEST_RELAY_DIR"); }

    // Two files for the series, one with a Cyrillic name, part size 50 KB;
    // their originals go to the fixture's folder for the host to compare.
    static bool addTwoFiles(TfoMain &main, const TestAppDir &dir, const QString &originals) {
        const QStringList files{dir.file(u"in/data.bin"_s), dir.file(u"in/Отчёт за март.txt"_s)};
        if (!writeFile(dir.file(u"unpack.exe"_s), "unpacker program") ||
            !writeFile(files[0], randomBytes(150 * 1024, 17)) ||
            !writeFile(files[1], u"Несколько слов\r\n"_s.toUtf8()) ||
            !QDir(fixture()).mkpath(originals))
            return false;
        for (const QString &file : files) {
            if (!QFile::copy(file,
                             fixture() + u'/' + originals + u'/' + QFileInfo(file).fileName()))
                return false;
        }
        main.addAttachments(files);
        main.DBComboBoxEh4->setEditText(u"50"_s);
        main.show();
        return true;
    }
};

QTEST_MAIN(TestWindowsSend)
#include "tst_windowssend.moc"
