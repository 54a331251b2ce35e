/*
 * Checks which names in the work folder count as the program's own, and how PrepareWorkDir and
 * ClearWorkDir treat them. PrepareWorkDir creates the work folder and deletes only the program's
 * own files, including read-only ones. It must do this even under program folders whose names a
 * command interpreter would misread. ClearWorkDir deletes the same kind of files but never creates
 * the folder. Each test also checks that no file appears in or vanishes from the program folder.
 */
#include "series/WorkDir.h"

#include "HostileFolders.h"
#include "SystemTraits.h"
#include "TestAppDir.h"
#include "TestSupport.h"
#include "platform/SystemFolder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QStringList filesIn(const QString &dir) {
    // Hidden files are listed too, so a hidden script or file left behind fails the comparison.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestWorkDir : public QObject {
    Q_OBJECT
  private slots:
    void ownFiles_data();
    void ownFiles();
    void prepareCreatesWorkDir();
    void prepareRemovesOnlyOwnFiles_data();
    void prepareRemovesOnlyOwnFiles();
    void clearDoesNotCreateWorkDir();
};

// Own names are exactly "a.7z", "a.7z." followed by one or more ASCII digits, and "series.resume".
// The match is case-sensitive and accepts no other digits, such as U+0661.
void TestWorkDir::ownFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("own");
    QTest::newRow("archive") << u"a.7z"_s << true;
    QTest::newRow("volume") << u"a.7z.001"_s << true;
    QTest::newRow("volume 1000") << u"a.7z.1000"_s << true;
    QTest::newRow("one digit") << u"a.7z.5"_s << true;
    QTest::newRow("resume point") << u"series.resume"_s << true;
    QTest::newRow("other resume") << u"a.resume"_s << false;
    QTest::newRow("dot without digits") << u"a.7z."_s << false;
    QTest::newRow("letters after digits") << u"a.7z.01x"_s << false;
    QTest::newRow("backup") << u"a.7z.bak"_s << false;
    QTest::newRow("other archive") << u"b.7z.001"_s << false;
    QTest::newRow("upper case") << u"A.7Z.001"_s << false;
    QTest::newRow("non-ASCII digit") << u"a.7z.\u0661"_s << false;
}

void TestWorkDir::ownFiles() {
    QFETCH(QString, name);
    QFETCH(bool, own);
    QCOMPARE(isOwnWorkFile(name), own);
}

void TestWorkDir::prepareCreatesWorkDir() {
    TestAppDir app;
    PrepareWorkDir(app.path());
    QVERIFY(QFileInfo(WorkDirOf(app.path())).isDir());
    QCOMPARE(filesIn(WorkDirOf(app.path())), QStringList());
    QCOMPARE(filesIn(app.path()), QStringList());
}

void TestWorkDir::prepareRemovesOnlyOwnFiles_data() {
    // A broken script deletes other files, or creates "canary" in the
    // program folder, its current directory.
    QTest::addColumn<QString>("folderName");
    for (const HostileFolder &folder : hostileFolderNames())
        QTest::newRow(folder.row) << folder.name;
}

void TestWorkDir::prepareRemovesOnlyOwnFiles() {
    QFETCH(QString, folderName);
    TestAppDir base;
    // The folder named as the program names its own (in short form where the
    // volume keeps short names).
    QVERIFY(QDir().mkpath(base.file(folderName)));
    const QString appDir = appDirOfExecutableFolder(base.file(folderName));
    const QString workDir = WorkDirOf(appDir);
    QVERIFY(QDir().mkpath(workDir));
    const QStringList own = {u"a.7z"_s, u"a.7z.001"_s, u"a.7z.002"_s, u"a.7z.004"_s};
    QStringList foreign = {u"a.7z.bak"_s, u"a.7z.01x"_s, u"notes.txt"_s};
    if (fileNamesHoldAnyCharacter())
        foreign.append(u"a.7z."_s); // Windows drops the trailing dot: it would be "a.7z"
    for (const QString &name : own + foreign)
        QVERIFY(writeFile(workDir + name, "x"));
    // Read-only, so the deletion must also remove a file that its owner cannot write.
    QVERIFY(QFile::setPermissions(workDir + u"a.7z.002"_s, QFile::ReadOwner));
    // letterTextPath names message.txt in the program folder, which must survive the preparation.
    QVERIFY(writeFile(letterTextPath(appDir), "x"));

    PrepareWorkDir(appDir);

    QStringList expected = foreign;
    expected.sort();
    QCOMPARE(filesIn(workDir), expected);
    QCOMPARE(filesIn(appDir), QStringList({u"message.txt"_s}));
    // The base folder holds only the program folder, so any file here is one that a misread name
    // created or moved.
    QCOMPARE(filesIn(base.path()), QStringList());
}

void TestWorkDir::clearDoesNotCreateWorkDir() {
    TestAppDir app;
    // On a missing work folder, ClearWorkDir neither creates it nor leaves anything in the program
    // folder.
    ClearWorkDir(app.path());
    QVERIFY(!QFileInfo::exists(WorkDirOf(app.path())));
    QCOMPARE(filesIn(app.path()), QStringList());

    QVERIFY(QDir().mkpath(WorkDirOf(app.path())));
    QVERIFY(writeFile(WorkDirOf(app.path()) + u"a.7z.003"_s, "x"));
    QVERIFY(writeFile(WorkDirOf(app.path()) + u"keep.me"_s, "x"));
    // a.7z.003 is one of the program's own files and is deleted; keep.me is not, and stays.
    ClearWorkDir(app.path());
    QCOMPARE(filesIn(WorkDirOf(app.path())), QStringList({u"keep.me"_s}));
    QCOMPARE(filesIn(app.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestWorkDir)
#include "tst_workdir.moc"
