#include "platform/windows/Process.h"

#include "platform/ProcessEnd.h"

#include <QProcess>
#include <string>
#include <windows.h>

namespace {

// The first word of a command line, unquoted: the program QProcess is given,
// although the command line itself goes to the system unchanged.
QString programOf(const QString &commandLine) {
    if (commandLine.startsWith(u'"')) {
        const qsizetype end = commandLine.indexOf(u'"', 1);
        return commandLine.mid(1, end < 0 ? -1 : end - 1);
    }
    return commandLine.section(u' ', 0, 0);
}

} // namespace

RunOutcome runCommandLine(const QString &commandLine, const QString &currentDir, int show,
                          const std::function<void()> &whileWaiting) {
    std::wstring line = commandLine.toStdWString(); // CreateProcessW may write into it

    QProcess process;
    process.setProgram(programOf(commandLine));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(currentDir);
    // Nobody could answer a question the program asks: it reads end of file.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setCreateProcessArgumentsModifier([&line,
                                               show](QProcess::CreateProcessArguments *args) {
        args->applicationName = nullptr;
        args->arguments = line.data();
        args->flags =
            (args->flags & CREATE_UNICODE_ENVIRONMENT) | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS;
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = WORD(show);
    });
    process.start(QIODevice::ReadOnly);
    return outcomeOfStarted(process, whileWaiting);
}
