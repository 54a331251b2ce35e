// The clean-up script in its #!/bin/sh form, line by line.
#include "platform/CleanupScript.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestShellScript : public QObject {
    Q_OBJECT
  private slots:
    void quotesEveryPath() {
        // The single quote in the folder name shows how sh quoting takes it: the quoted word
        // closes, an escaped quote follows, and the word reopens.
        const QString workDir = u"/base/it's/temp/"_s;
        const QStringList files = {workDir + u"a.7z.001"_s};

        QCOMPARE(cleanupScriptText(workDir, files, true),
                 "#!/bin/sh\nmkdir -p -- '/base/it'\\''s/temp/'\n"
                 "rm -f -- '/base/it'\\''s/temp/a.7z.001'\n");
        // With false there is no mkdir line; with no files only the #!/bin/sh line remains.
        QCOMPARE(cleanupScriptText(workDir, files, false),
                 "#!/bin/sh\nrm -f -- '/base/it'\\''s/temp/a.7z.001'\n");
        QCOMPARE(cleanupScriptText(workDir, {}, false), "#!/bin/sh\n");
    }
};

QTEST_GUILESS_MAIN(TestShellScript)
#include "tst_shellscript.moc"
