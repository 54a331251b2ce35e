// The clean-up script as a Windows batch file: each line, and what it deletes
// in folders whose names cmd would otherwise read as commands, variables or
// escapes.
#include "platform/CleanupScript.h"
#include "platform/ProgramFiles.h"
#include "platform/SystemFolder.h"

#include "HostileFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList filesIn(const QString &dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Makes the folder and names it as the program names its own folder: in
// short form where the volume keeps short names (Wine's cmd reads a batch
// file in the OEM code page whatever "chcp" says, so only that form of a
// Cyrillic folder reaches it intact).
QString madeAppDir(const QString &folder) {
    return QDir().mkpath(folder) ? appDirOfExecutableFolder(folder) : QString();
}

} // namespace

class TestBatchScript : public QObject {
    Q_OBJECT
  private slots:
    void linesQuoteEveryPath() {
        const QString workDir = u"C:\\A&B %x%\\temp\\"_s;
        QCOMPARE(cleanupScriptText(workDir, {workDir + u"a.7z.001"_s}, true),
                 "@echo off\r\nchcp 65001 >nul\r\n"
                 "mkdir \"C:\\A&B %%x%%\\temp\" 2>nul\r\n"
                 "del /f /q /a \"C:\\A&B %%x%%\\temp\\a.7z.001\"\r\n");
        QCOMPARE(cleanupScriptText(workDir, {}, false), "@echo off\r\nchcp 65001 >nul\r\n");
    }

    void deletesExactlyTheListedFiles_data() {
        QTest::addColumn<QString>("folderName");
        for (const HostileFolder &folder : hostileFolderNames())
            QTest::newRow(folder.row) << folder.name;
    }
    void deletesExactlyTheListedFiles() {
        // A misread name deletes the bait beside the folder, or none of the
        // listed files, or leaves "canary" in the program folder.
        QFETCH(QString, folderName);
        QTemporaryDir base;
        const QString appDir = madeAppDir(base.path() + u'/' + folderName);
        QVERIFY(!appDir.isEmpty());
        const QString workDir = workDirPath(appDir);
        QVERIFY(QDir().mkpath(workDir));
        // Read as cmd's own DEL command, "del.bat" would delete this one.
        QVERIFY(writeFile(appDir + u".bat"_s, "x"));
        QVERIFY(writeFile(workDir + u"a.7z.001"_s, "x"));
        QVERIFY(writeFile(workDir + u"a.7z.002"_s, "x"));
        QVERIFY(QFile::setPermissions(workDir + u"a.7z.002"_s, QFile::ReadOwner));
        QVERIFY(writeFile(workDir + u"keep.txt"_s, "x"));
        QVERIFY(writeFile(base.path() + u"/a.7z.001"_s, "bait"));

        runCleanupScript(
            cleanupScriptPath(appDir),
            cleanupScriptText(workDir, {workDir + u"a.7z.001"_s, workDir + u"a.7z.002"_s}, true));

        QCOMPARE(filesIn(workDir), QStringList({u"keep.txt"_s}));
        QCOMPARE(filesIn(appDir), QStringList({u".bat"_s}));
        QCOMPARE(filesIn(base.path()), QStringList({u"a.7z.001"_s}));
    }

    void makesTheWorkFolder_data() { deletesExactlyTheListedFiles_data(); }
    void makesTheWorkFolder() {
        QFETCH(QString, folderName);
        QTemporaryDir base;
        const QString appDir = madeAppDir(base.path() + u'/' + folderName);
        QVERIFY(!appDir.isEmpty());

        runCleanupScript(cleanupScriptPath(appDir),
                         cleanupScriptText(workDirPath(appDir), {}, true));

        QVERIFY(QFileInfo(workDirPath(appDir)).isDir());
        QCOMPARE(filesIn(appDir), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBatchScript)
#include "tst_batchscript.moc"
