#include "platform/CleanupScript.h"

#include "platform/windows/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The path in double quotes for cmd: inside them blanks, '&', '^', '(' and ')'
// are plain characters, and '!' is one too, as the script runs with delayed
// expansion off. '%' still expands in a batch file, so it is doubled. A
// Windows file name holds no '"'.
QByteArray batchQuoted(const QString &path) {
    QString text = QDir::toNativeSeparators(path);
    text.replace(u'%', u"%%"_s);
    return '"' + text.toUtf8() + '"';
}

QString withoutTrailingSeparator(const QString &folder) {
    QString path = QDir::toNativeSeparators(folder);
    while (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

// cmd.exe of this system.
QString commandInterpreter() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return u"cmd.exe"_s;
    return QString::fromWCharArray(folder, int(length)) + u"\\cmd.exe"_s;
}

} // namespace

QByteArray cleanupScriptText(const QString &workDir, const QStringList &files, bool createWorkDir) {
    // The lines after "chcp" are read as UTF-8, so folder names in any script survive.
    // Wine's cmd ignores "chcp" and reads the OEM code page: there the short
    // form of AppDir, which Wine always has, keeps the paths ASCII.
    QByteArray script = "@echo off\r\nchcp 65001 >nul\r\n";
    if (createWorkDir)
        script += "mkdir " + batchQuoted(withoutTrailingSeparator(workDir)) + " 2>nul\r\n";
    for (const QString &path : files)
        script += "del /f /q /a " + batchQuoted(path) + "\r\n";
    return script;
}

void runCleanupScript(const QString &scriptPath, const QByteArray &text) {
    QFile script(scriptPath);
    if (script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        script.write(text);
        script.close();
        // The script is named relative to its folder, the current directory:
        // the folder's own name never reaches cmd's command line, where a quote
        // could not keep '%' or '&' from their meaning. The ".\\" keeps cmd
        // from reading "del.bat" as its own DEL command with the argument ".bat".
        const QString commandLine = quotedArgument(commandInterpreter()) + u" /d /v:off /c .\\"_s +
                                    QFileInfo(scriptPath).fileName();
        runCommandLine(commandLine, QFileInfo(scriptPath).absolutePath(), SW_HIDE, {});
    }
    QFile::remove(scriptPath);
}
