/*
 * Writes an sh clean-up script with every path single-quoted, runs it hidden and deletes it; the
 * script file is removed whether or not it could be written.
 */
#include "platform/CleanupScript.h"

#include "platform/RunAndWait.h"

#include <QFile>

namespace {

// The path in single quotes for sh; an embedded quote ends the quoting,
// stands escaped, and reopens it.
QByteArray shellQuoted(const QString &path) {
    QByteArray bytes = QFile::encodeName(path);
    // Example: it's becomes it'\''s, returned as 'it'\''s'.
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

} // namespace

QByteArray cleanupScriptText(const QString &workDir, const QStringList &files, bool createWorkDir) {
    QByteArray script = "#!/bin/sh\n";
    if (createWorkDir)
        script += "mkdir -p -- " + shellQuoted(workDir) + '\n';
    for (const QString &path : files)
        script += "rm -f -- " + shellQuoted(path) + '\n';
    return script;
}

void runCleanupScript(const QString &scriptPath, const QByteArray &text) {
    QFile script(scriptPath);
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        script.write(text);
        script.close();
        // Owner-only read, write and execute bits, so the script can be run directly by its path.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        RunAndWait(scriptPath, QString(), kShowHide);
    }
    QFile::remove(scriptPath);
}
