// The Windows program sends a whole series under Wine: the main window packs
// two files (one with a Cyrillic name) with 7za.exe and sends the letters over
// STARTTLS with alice's login to the relay the host started
// (relay_fixture.sh). The host then reads what arrived with Python's email
// parser and restores the files from the volumes (check_windows_send.py).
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
        const QString fixture = qEnvironmentVariable("LORVANE_TEST_RELAY_DIR");
        const QString port = QString::fromLatin1(fileBytes(fixture + u"/port"_s)).trimmed();
        QVERIFY2(!port.isEmpty(), "the relay fixture has not started");

        TestAppDir dir(true);
        writeFile(dir.file(u"unpack.exe"_s), "unpacker program");
        const QStringList files{dir.file(u"in/data.bin"_s), dir.file(u"in/Отчёт за март.txt"_s)};
        writeFile(files[0], randomBytes(150 * 1024, 17));
        writeFile(files[1], u"Несколько слов\r\n"_s.toUtf8());
        // The originals, for the host to compare the restored files with.
        QDir(fixture).mkpath(u"originals"_s);
        for (const QString &file : files)
            QVERIFY(QFile::copy(file, fixture + u"/originals/"_s + QFileInfo(file).fileName()));

        Prompts::Hooks hooks;
        hooks.askPassword = [](const QString &, const QString &) {
            return std::optional<Prompts::PasswordAnswer>({u"sesame"_s, false});
        };
        CapturedPrompts prompts(hooks);
        TfoMain main(dir.path());
        main.addAttachments(files);
        main.DBComboBoxEh4->setEditText(u"50"_s);
        main.show();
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
};

QTEST_MAIN(TestWindowsSend)
#include "tst_windowssend.moc"
