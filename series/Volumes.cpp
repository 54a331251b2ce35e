#include "series/Volumes.h"

#include "platform/ProgramFiles.h"
#include "platform/RunAndWait.h"
#include "series/WorkDir.h"
#include "settings/AppError.h"

#include <QFile>
#include <QRegularExpression>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultPartSizeKb = 1000;
constexpr qsizetype kMaxQuotedLines = 10;
constexpr qsizetype kTailLines = 5;

QString archivePathArgument(const QString &workDir) {
    const QString path = workDir + u"a.7z"_s;
    static const QRegularExpression needsQuotes(u"[\\s\"]"_s);
    return path.contains(needsQuotes) ? quotedArgument(path) : path;
}

// The lines of the archiver's output (in the system's console encoding) that tell what
// went wrong: each line naming an error or a warning with the lines right
// below it; failing those, the last few lines.
QString archiverComplaint(const QByteArray &output) {
    QStringList lines = consoleOutputText(output).split(u'\n');
    for (QString &line : lines)
        line = line.trimmed();

    QStringList quoted;
    bool inComplaint = false;
    for (const QString &line : std::as_const(lines)) {
        if (line.isEmpty()) {
            inComplaint = false;
            continue;
        }
        if (line.contains(u"error"_s, Qt::CaseInsensitive) ||
            line.contains(u"warning"_s, Qt::CaseInsensitive))
            inComplaint = true;
        if (inComplaint && !quoted.contains(line))
            quoted.append(line);
    }
    if (quoted.isEmpty()) {
        lines.removeAll(QString());
        quoted = lines.mid(qMax<qsizetype>(0, lines.size() - kTailLines));
    }
    return quoted.mid(0, kMaxQuotedLines).join(u'\n');
}

QString failureMessage(const QString &archiver, const RunOutcome &outcome) {
    if (!outcome.started)
        return u"The archive was not made: the archiver at \"%1\" could not be started."_s.arg(
            archiver);
    const QString complaint = archiverComplaint(outcome.output);
    // Exit code 1 comes with volumes written, but without the files it complains of.
    if (!outcome.crashed && outcome.exitCode == 1)
        return u"The archiver reported an error (exit code 1), so nothing is sent.\n\n%1"_s.arg(
            complaint);
    const QString how = outcome.crashed ? u"ended abnormally"_s
                                        : u"ended with exit code %1"_s.arg(outcome.exitCode);
    return u"The archive was not made: the archiver %1.\n\n%2"_s.arg(how, complaint);
}

// Why a path cannot stand as one line of the list file.
// The archiver reads '*' and '?' in a line as a pattern, and trims blanks and
// tabs from the end of a line: either would pack other files than the one listed.
std::optional<QString> listLineRefusal(const QString &path) {
    if (path.contains(u'\n') || path.contains(u'\r'))
        return u"The archive was not made: the file name \"%1\" holds a line break, "
               "which the archiver's list file cannot carry. Rename the file and add it "
               "again."_s.arg(path);
    if (path.contains(u'*') || path.contains(u'?'))
        return u"The archive was not made: the file name \"%1\" holds '*' or '?', which "
               "the archiver would take as a pattern and so pack other files as well. "
               "Rename the file and add it again."_s.arg(path);
    if (path.endsWith(u' ') || path.endsWith(u'\t'))
        return u"The archive was not made: the file name \"%1\" ends in a blank or a tab, "
               "which the archiver would drop and so pack another file or none. Rename the "
               "file and add it again."_s.arg(path);
    return std::nullopt;
}

} // namespace

QString CorrectExt(int n) {
    return QString::number(n).rightJustified(3, u'0');
}

QString VolumePath(const QString &workDir, int n) {
    return workDir + u"a.7z."_s + CorrectExt(n);
}

QStringList volumesIn(const QString &workDir) {
    QStringList volumes;
    for (int n = 1; QFile::exists(VolumePath(workDir, n)); ++n)
        volumes.append(VolumePath(workDir, n));
    return volumes;
}

int ReadPartSize(const QString &sizeText) {
    static const QRegularExpression integer(u"^\\s*([+-]?\\d+)$"_s);
    const QRegularExpressionMatch match = integer.match(sizeText);
    if (!match.hasMatch())
        return kDefaultPartSizeKb;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok, 10);
    return ok ? value : kDefaultPartSizeKb;
}

QByteArray listFileBytes(const QStringList &fullPaths) {
    QByteArray bytes;
    for (const QString &path : fullPaths)
        bytes += path.toUtf8() + "\r\n";
    return bytes;
}

QStringList PackFiles(const QString &appDir, const QStringList &fullPaths, int partSizeKb,
                      const PackHooks &hooks) {
    for (const QString &path : fullPaths) {
        if (const std::optional<QString> refusal = listLineRefusal(path))
            throw AppError::refusal(*refusal);
    }

    const QString workDir = WorkDirOf(appDir);
    const QString archiver = archiverPath(appDir);
    const QString params = u" a "_s + archivePathArgument(workDir) + u" @list.bak  -v"_s +
                           QString::number(partSizeKb) + u'k';
    // A cut command line would lose the part size or the list: refuse instead.
    const QString fullLine = quotedArgument(archiver) + u' ' + params;
    if (buildCommandLine(archiver, params) != fullLine)
        throw AppError::refusal(
            u"The archive was not made: the program folder's path \"%1\" is too long "
            "for the archiver's command line."_s.arg(appDir));

    const QString listPath = listFilePath(appDir);
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError::refusal(
            u"The archive was not made: cannot create the list file \"%1\". %2"_s.arg(
                listPath, list.errorString()));
    const bool listWritten = list.write(listFileBytes(fullPaths)) >= 0 && list.flush();
    list.close();
    if (!listWritten) {
        QFile::remove(listPath); // best effort: the refusal below says what went wrong
        throw AppError::refusal(
            u"The archive was not made: cannot write the list file \"%1\"."_s.arg(listPath));
    }

    const RunOutcome outcome =
        runAndWaitCapturing(archiver, params, kShowNormal, hooks.whileArchiving);
    if (hooks.afterArchiver)
        hooks.afterArchiver();
    const bool listRemoved = QFile::remove(listPath);

    // One volume is named like every other, so the series always starts at ".001".
    const QString unsplit = workDir + u"a.7z"_s;
    const bool renamed = !QFile::exists(unsplit) || QFile::rename(unsplit, VolumePath(workDir, 1));

    if (!outcome.started || outcome.crashed || outcome.exitCode != 0)
        throw AppError::refusal(failureMessage(archiver, outcome));
    if (!renamed)
        throw AppError(u"Cannot rename %1 to %2"_s.arg(unsplit, VolumePath(workDir, 1)));
    if (!listRemoved)
        throw AppError(u"Cannot delete the list file %1"_s.arg(listPath));
    return volumesIn(workDir);
}
