#include "series/WorkDir.h"

#include "platform/CleanupScript.h"
#include "platform/ProgramFiles.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

const QString kArchiveName = u"a.7z"_s;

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
    runCleanupScript(cleanupScriptPath(appDir), cleanupScript(WorkDirOf(appDir), createWorkDir));
}

} // namespace

QString WorkDirOf(const QString &appDir) {
    return workDirPath(appDir);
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
    return cleanupScriptText(workDir, ownFilesIn(workDir), createWorkDir);
}

void PrepareWorkDir(const QString &appDir) {
    runCleanup(appDir, true);
}

void ClearWorkDir(const QString &appDir) {
    runCleanup(appDir, false);
}
