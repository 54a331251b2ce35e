// The program folder's files, each named from AppDir in one place.
#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestProgramFiles : public QObject {
    Q_OBJECT
  private slots:
    void runningAppDirIsTheExecutablesFolder() {
        const QString appDir = runningAppDir();
        QVERIFY(appDir.endsWith(u'/') || appDir.endsWith(u'\\'));
        QCOMPARE(QDir(appDir).canonicalPath(),
                 QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    }

    void foldersEndInTheSeparator() {
        // Every path into them is the folder and a name, on every system.
        const QString appDir = asAppDir(QDir::tempPath() + u"/prog"_s);
        QCOMPARE(asAppDir(appDir), appDir);
        const QChar separator = appDir.back();
        QCOMPARE(workDirPath(appDir), appDir + u"temp"_s + separator);
        QCOMPARE(outboxPath(appDir), appDir + u"outbox"_s + separator);
    }
};

QTEST_GUILESS_MAIN(TestProgramFiles)
#include "tst_programfiles.moc"
