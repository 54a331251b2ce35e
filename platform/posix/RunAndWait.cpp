#include "platform/RunAndWait.h"

#include <QProcess>

namespace {

QString folderOf(const QString &programPath) {
    return programPath.left(programPath.lastIndexOf(u'/') + 1);
}

} // namespace

RunOutcome runAndWaitCapturing(const QString &program, const QString &params, int /*show*/,
                               const std::function<void()> &whileWaiting) {
    RunOutcome outcome;
    QStringList arguments = QProcess::splitCommand(buildCommandLine(program, params));
    if (arguments.isEmpty())
        return outcome;
    const QString executable = arguments.takeFirst();

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folderOf(executable));
    // Nobody could answer a question the program asks: it reads end of file.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return outcome;
    outcome.started = true;

    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
        if (whileWaiting)
            whileWaiting();
    }
    outcome.output = process.readAll();
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = outcome.crashed ? -1 : process.exitCode();
    return outcome;
}

QString consoleOutputText(const QByteArray &output) {
    return QString::fromUtf8(output);
}
