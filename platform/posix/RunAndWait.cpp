/*
 * Runs the archiver on POSIX: the line from buildCommandLine is split back into program and
 * arguments, the program runs in its own folder with merged output and no input, and
 * outcomeOfStarted waits for its end.
 */
#include "platform/RunAndWait.h"

#include "platform/ProcessEnd.h"

#include <QProcess>

namespace {

QString folderOf(const QString &programPath) {
    // "/opt/app/7za" gives "/opt/app/"; a name without '/' gives -1 + 1 = 0 characters, an empty
    // folder.
    return programPath.left(programPath.lastIndexOf(u'/') + 1);
}

} // namespace

RunOutcome runAndWaitCapturing(const QString &program, const QString &params, int /*show*/,
                               const std::function<void()> &whileWaiting) {
    QStringList arguments = QProcess::splitCommand(buildCommandLine(program, params));
    if (arguments.isEmpty())
        return {};
    const QString executable = arguments.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folderOf(executable));
    // Nobody could answer a question the program asks: it reads end of file.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments, QIODevice::ReadOnly);
    return outcomeOfStarted(process, whileWaiting);
}

QString consoleOutputText(const QByteArray &output) {
    return QString::fromUtf8(output);
}
