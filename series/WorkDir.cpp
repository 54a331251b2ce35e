#include "series/WorkDir.h"

#include "series/RunAndWait.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kArchiveName = u"a.7z"_s;

// The path in single quotes for sh; an embedded quote ends the quoting,
// stands escaped, and reopens it.
QByteArray shellQuoted(const QString &path) {
    QByteArray bytes = QFile::encodeName(path);
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

QStringList ownFilesIn(const QString &workDir) {
    // System also lists broken symbolic links, which are files of the folder too.
    const QStringList names =
        QDir(workDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QStringList own;
    for (const QString &name : names) {
        if (isOwnWorkFile(name))
            own.append(workDir + name);
    }
    return own;
}

// The clean-up is housekeeping and fails silently: a file it leaves behind is
// the next clean-up's, and packing reports a work folder it cannot use.
void runCleanup(const QString &appDir, bool createWorkDir) {
    const QString scriptPath = appDir + u"del.bat"_s;
    QFile script(scriptPath);
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        script.write(cleanupScript(WorkDirOf(appDir), createWorkDir));
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        (void)RunAndWait(scriptPath, QString(), kShowHide);
    }
    QFile::remove(scriptPath);
}

} // namespace

QString WorkDirOf(const QString &appDir) {
    return appDir + u"temp/"_s;
}

bool isOwnWorkFile(const QString &fileName) {
    if (fileName == kArchiveName || fileName == QLatin1String(kResumeFileName))
        return true;
    const QString volumePrefix = kArchiveName + u'.';
    if (!fileName.startsWith(volumePrefix) || fileName.size() == volumePrefix.size())
        return false;
    for (qsizetype i = volumePrefix.size(); i < fileName.size(); ++i) {
        const char16_t c = fileName.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QByteArray cleanupScript(const QString &workDir, bool createWorkDir) {
    QByteArray script = "#!/bin/sh\n";
    if (createWorkDir)
        script += "mkdir -p -- " + shellQuoted(workDir) + '\n';
    for (const QString &path : ownFilesIn(workDir))
        script += "rm -f -- " + shellQuoted(path) + '\n';
    return script;
}

void PrepareWorkDir(const QString &appDir) {
    runCleanup(appDir, true);
}

void ClearWorkDir(const QString &appDir) {
    runCleanup(appDir, false);
}
