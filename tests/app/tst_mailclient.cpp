// The input check and the "Send by default email client" command, end to end
// with the real 7-Zip.
#include "TestAppDir.h"
#include "app/umain.h"
#include "settings/Cp1251.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Fills the file with uncompressible random bytes in 64 KB chunks, and writes only what is left
// from the last chunk: 300 * 1024 = 307200 bytes is four full chunks (262144) and then 45056
// bytes. It gives back the path so that a call can stand in a list of attachments, or "" when the
// file cannot be opened.
QString writeRandomFile(const QString &path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0; left -= chunk.size()) {
        // chunk.size() / 4 words of 32 bits refill all 65536 bytes of the chunk, so every chunk is
        // new random data.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(chunk.data()),
                                              chunk.size() / 4);
        file.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
    }
    return path;
}

// Gives an empty array for a file that cannot be read, so a missing file compares equal to an
// empty one.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the real prompts: it records each message, error and URL, and answers each openUrl
// with programFound. The hooks capture this, so a Captured must be declared before the ScopedHooks
// that uses it, which makes it outlive them.
struct Captured {
    QStringList messages;
    QStringList errors;
    QList<QUrl> opened;
    bool programFound = true; // whether the system has a program for what is opened
    Prompts::Hooks hooks() {
        return {.message = [this](const QString &t) { messages.append(t); },
                .error = [this](const QString &t) { errors.append(t); },
                .openFileNames = {},
                .openUrl =
                    [this](const QUrl &u) {
                        opened.append(u);
                        return programFound;
                    },
                .askPassword = {}};
    }
};

} // namespace

class TestMailClient : public QObject {
    Q_OBJECT
  private slots:
    void checkInput_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("result");
        QTest::newRow("both fine") << u"me@x.org"_s << u"you@y.org"_s << u"ok"_s;
        QTest::newRow("empty sender") << QString() << u"you@y.org"_s << u"FROM"_s;
        QTest::newRow("empty recipient") << u"me@x.org"_s << QString() << u"TO"_s;
        QTest::newRow("both wrong: sender first") << u"me"_s << u"you"_s << u"FROM"_s;
        QTest::newRow("display name in brackets") << u"Me <me@x.org>"_s << u"a@b, c@d"_s << u"ok"_s;
        QTest::newRow("quoted display name") << u"\"Me\" <me@x.org>"_s << u"a@b"_s << u"FROM"_s;
        QTest::newRow("exclamation at the end") << u"me@x.org"_s << u"you@y.org!"_s << u"TO"_s;
        QTest::newRow("backslash") << u"me\\x@y"_s << u"a@b"_s << u"FROM"_s;
        QTest::newRow("just @") << u"@"_s << u"@@"_s << u"ok"_s;
    }
    // Short error texts make the comparison independent of the real wording. The sender goes into
    // DBComboBoxEh3 and the recipient into DBComboBoxEh1, as the data columns say.
    void checkInput() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, result);
        TestAppDir dir;
        TfoMain main(dir.path());
        main.ErrMsg_IncorrectEmailFrom = u"FROM"_s;
        main.ErrMsg_IncorrectEmailTO = u"TO"_s;
        main.DBComboBoxEh3->setEditText(from);
        main.DBComboBoxEh1->setEditText(to);
        QCOMPARE(main.CheckInput(), result);
    }

    // The expected lists start with the entries a new program folder already holds. CheckInput
    // records each new text even when it refuses the input, and a recipient that differs only in
    // case counts as new. An empty subject is recorded as an empty entry.
    void checkInputRecordsNewTexts() {
        TestAppDir dir;
        TfoMain main(dir.path());
        const IniStore ini(dir.file(u"lorvane.ini"_s));
        main.DBComboBoxEh1->setEditText(u"RECIPIENT@example.com"_s); // differs only in case
        main.DBComboBoxEh2->setEditText(QString());
        main.DBComboBoxEh3->setEditText(u"typo"_s); // refused, but recorded
        QCOMPARE(main.CheckInput(), main.ErrMsg_IncorrectEmailFrom);
        QCOMPARE(ini.readNumberedList(u"adress"_s, u"adr"_s),
                 QStringList({u"recipient@example.com"_s, u"RECIPIENT@example.com"_s}));
        QCOMPARE(ini.readNumberedList(u"subj"_s, u"subj"_s), QStringList({u"Test"_s, QString()}));
        QCOMPARE(ini.readNumberedList(u"from"_s, u"adr"_s),
                 QStringList({u"sender@example.com"_s, u"typo"_s}));

        // The list holds what was recorded: a second new text takes the next key.
        main.DBComboBoxEh3->setEditText(u"again"_s);
        // The result is not checked here; only the recorded list and the text left in the field
        // are.
        main.CheckInput();
        QCOMPARE(ini.readNumberedList(u"from"_s, u"adr"_s),
                 QStringList({u"sender@example.com"_s, u"typo"_s, u"again"_s}));
        QCOMPARE(main.DBComboBoxEh3->currentText(), u"again"_s);
    }

    // Three new subjects in one run, each kept, are all offered after a restart.
    void newEntriesOfOneRunAllKept() {
        TestAppDir dir;
        const QStringList subjects{u"First"_s, u"Second"_s, u"Third"_s};
        {
            TfoMain main(dir.path());
            for (const QString &subject : subjects) {
                main.DBComboBoxEh2->setEditText(subject);
                QCOMPARE(main.CheckInput(), u"ok"_s);
                QCOMPARE(main.DBComboBoxEh2->currentText(), subject);
            }
            main.DBComboBoxEh2->setEditText(u"Second"_s); // known by now: not recorded again
            QCOMPARE(main.CheckInput(), u"ok"_s);
        }
        TfoMain restarted(dir.path());
        QStringList offered;
        for (int i = 0; i < restarted.DBComboBoxEh2->count(); ++i)
            offered.append(restarted.DBComboBoxEh2->itemText(i));
        // "Test" comes first, then the three subjects in the order they were typed; "Second"
        // appears once, though it was checked twice.
        QCOMPARE(offered, QStringList{u"Test"_s} + subjects);
    }

    // A subject pasted with line breaks is refused as before, and the
    // settings file stays as it was: no "[system]" of the paste reaches it.
    void pastedLineBreaksStayOutOfTheSettings() {
        TestAppDir dir(true);
        TfoMain main(dir.path());
        // The bytes are taken before the command, so the comparison below shows that the refused
        // command wrote nothing at all.
        const QByteArray before = readAll(dir.file(u"lorvane.ini"_s));
        main.DBComboBoxEh2->setEditText(u"Test\r\n[system]\r\naccount=evil.example.com"_s);
        Captured captured;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.Sendbydefaultemailclient1->trigger();
        QCOMPARE(captured.messages,
                 QStringList({u"Message refused: the subject holds a line break."_s}));
        QCOMPARE(readAll(dir.file(u"lorvane.ini"_s)), before);
    }

    void mailClientCommandEndToEnd() {
        TestAppDir dir(true);
        QFile unpack(dir.file(u"unpack.exe"_s));
        QVERIFY(unpack.open(QIODevice::WriteOnly));
        unpack.write("unpacker");
        unpack.close();
        QDir(dir.path()).mkpath(u"files"_s);
        QDir(dir.path()).mkpath(u"outbox"_s);
        QFile stale(dir.file(u"outbox/old.eml"_s));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        const QStringList files = {
            writeRandomFile(dir.file(u"files/big.bin"_s), 300 * 1024),
            writeRandomFile(dir.file(u"files/отчёт за год.txt"_s), 1000),
            writeRandomFile(dir.file(u"files/small"_s), 10),
        };

        TfoMain main(dir.path());
        main.addAttachments(files);
        // The 307200 random bytes of big.bin do not compress, so with the other two files and the
        // archive's own data they need just over three parts of size 100: volumes a.7z.001 to
        // a.7z.004.
        main.DBComboBoxEh4->setEditText(u"100"_s);
        main.Memo1->setPlainText(u"Hello"_s);
        Captured captured;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.Sendbydefaultemailclient1->trigger();

        QCOMPARE(captured.errors, QStringList());
        QCOMPARE(captured.messages, QStringList({u"Job done"_s}));
        // message.txt is written in Windows-1251 with CRLF line ends, so the Cyrillic name is
        // compared in its toAnsi form.
        const QByteArray text = readAll(dir.file(u"message.txt"_s));
        QVERIFY2(text.startsWith("Hello\r\n\r\n\r\n\r\n-------------------\r\n"), text.constData());
        QVERIFY(text.contains(
            "\r\n | a.7z.001\r\n | a.7z.002\r\n | a.7z.003\r\n | a.7z.004\r\n | unpack.exe\r\n"));
        const QByteArray cyrillicLine = " | " + toAnsi(u"отчёт за год.txt"_s) + "\r\n";
        QVERIFY(text.contains(cyrillicLine));
        QVERIFY(text.endsWith("\r\nSave files, run unpack.exe, select dir for extracting\r\n"));
        // The memo shows the same text as the file, decoded and with LF line ends.
        QCOMPARE(main.Memo1->toPlainText().toUtf8() + '\n',
                 fromAnsi(text).replace(u"\r\n"_s, u"\n"_s).toUtf8() + '\n');

        // Every letter lies in the outbox, the volumes are cleared away.
        const QStringList letters =
            QDir(dir.file(u"outbox"_s)).entryList({u"*.eml"_s}, QDir::Files, QDir::Name);
        // At least one letter for each of the four volumes and one more.
        QVERIFY2(letters.size() >= 5, qPrintable(letters.join(u' ')));
        QVERIFY(!letters.contains(u"old.eml"_s));
        QCOMPARE(QDir(main.WorkDir()).entryList(QDir::Files), QStringList());
        // Exactly one URL is opened: the outbox folder.
        QCOMPARE(captured.opened, QList<QUrl>({QUrl::fromLocalFile(dir.file(u"outbox/"_s))}));
        QVERIFY(!QFile::exists(dir.file(u"list.bak"_s)));
    }

    // With no program for folders the user learns where the letters lie.
    void outboxWithoutProgramIsNamed() {
        TestAppDir dir(true);
        writeRandomFile(dir.file(u"unpack.exe"_s), 10);
        TfoMain main(dir.path());
        main.addAttachments({writeRandomFile(dir.file(u"files/small"_s), 10)});
        Captured captured;
        // With programFound false the openUrl hook reports failure. The command then shows the
        // outbox path in native separators before its "Job done".
        captured.programFound = false;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.Sendbydefaultemailclient1->trigger();
        QCOMPARE(captured.errors, QStringList());
        const QString outbox = QDir::toNativeSeparators(dir.file(u"outbox/"_s));
        QCOMPARE(captured.messages.size(), 2);
        QVERIFY2(captured.messages.first().contains(outbox), qPrintable(captured.messages.first()));
        QCOMPARE(captured.messages.last(), u"Job done"_s);
    }

    // The archiver is present but unpack.exe is not, so sbSaveClick ends with one error that names
    // it. No message is shown and nothing is opened.
    void handOffWithoutUnpacker() {
        TestAppDir dir(true);
        TfoMain main(dir.path());
        Captured captured;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.sbSaveClick();
        QCOMPARE(captured.messages, QStringList());
        QCOMPARE(captured.errors.size(), 1);
        QVERIFY2(captured.errors.first().contains(u"unpack.exe"_s),
                 qPrintable(captured.errors.first()));
        QVERIFY(captured.opened.isEmpty());
    }

    // A volume left in temp beforehand is still there afterwards. This shows that the refused
    // recipient stops the command before any files are touched or written.
    void refusedRecipientTouchesNothing() {
        TestAppDir dir(true);
        QDir(dir.path()).mkpath(u"temp"_s);
        QFile volume(dir.file(u"temp/a.7z.001"_s));
        QVERIFY(volume.open(QIODevice::WriteOnly));
        volume.close();
        TfoMain main(dir.path());
        main.DBComboBoxEh1->setEditText(u"nobody"_s);
        Captured captured;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.sbSaveClick();
        QCOMPARE(captured.messages, QStringList({main.ErrMsg_IncorrectEmailTO}));
        QVERIFY(QFile::exists(dir.file(u"temp/a.7z.001"_s)));
        QVERIFY(!QFile::exists(dir.file(u"message.txt"_s)));
        // "\n" is what the memo holds in a new window.
        QCOMPARE(main.Memo1->toPlainText(), u"\n"_s); // untouched
    }

    // There are two ways for the archiver step to fail: no archiver in the program folder, or a
    // part size of 0.
    void archiverFailureEndsTheCommand_data() {
        QTest::addColumn<bool>("withArchiver");
        QTest::addColumn<QString>("partSize");
        QTest::newRow("no archiver") << false << u"1000"_s;
        QTest::newRow("part size 0") << true << u"0"_s;
    }
    // Either failure leaves exactly one message that is not "Job done", leaves the memo as it was,
    // and writes neither message.txt nor list.bak.
    void archiverFailureEndsTheCommand() {
        QFETCH(bool, withArchiver);
        QFETCH(QString, partSize);
        TestAppDir dir(withArchiver);
        const QString file = writeRandomFile(dir.file(u"data.bin"_s), 5000);
        TfoMain main(dir.path());
        main.addAttachments({file});
        main.DBComboBoxEh4->setEditText(partSize);
        Captured captured;
        Prompts::ScopedHooks hooks(captured.hooks());
        main.sbSaveClick();
        QCOMPARE(captured.messages.size(), 1);
        QVERIFY(captured.messages.first() != u"Job done"_s);
        QCOMPARE(main.Memo1->toPlainText(), u"\n"_s); // untouched
        QVERIFY(!QFile::exists(dir.file(u"message.txt"_s)));
        QVERIFY(!QFile::exists(dir.file(u"list.bak"_s)));
    }
};

// Creates the application and runs each private slot as a test, its _data rows included.
QTEST_MAIN(TestMailClient)
#include "tst_mailclient.moc"
