/*
 * Builds quoted command lines and waits for started processes; RunAndWait reduces the capturing
 * runner's outcome to whether the program started, and outcomeOfStarted is where each system's
 * runner ends.
 */
#include "platform/RunAndWait.h"

#include "platform/ProcessEnd.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMaxCommandLine = 255;

} // namespace

QString quotedArgument(const QString &text) {
    QString escaped = text;
    // Example: a"b becomes a"""b, returned as "a"""b".
    escaped.replace(u'"', u"\"\"\""_s);
    return u'"' + escaped + u'"';
}

QString buildCommandLine(const QString &program, const QString &params) {
    const QString line = quotedArgument(program) + u' ' + params;
    // The cut counts characters, so params beyond 255 are dropped, and a long enough program path
    // cuts into the quoted program itself.
    return line.left(kMaxCommandLine);
}

bool RunAndWait(const QString &program, const QString &params, int show) {
    return runAndWaitCapturing(program, params, show).started;
}

RunOutcome outcomeOfStarted(QProcess &process, const std::function<void()> &whileWaiting) {
    RunOutcome outcome;
    // -1 means no time limit; a failure to start returns started false with exitCode -1.
    if (!process.waitForStarted(-1))
        return outcome;
    outcome.started = true;

    // waitForFinished also returns false for a process that has already ended, so the state check
    // keeps that case from looping forever.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
        if (whileWaiting)
            whileWaiting();
    }
    outcome.output = process.readAll();
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    // -1 on a crash, since QProcess's exit code only means something after a normal exit.
    outcome.exitCode = outcome.crashed ? -1 : process.exitCode();
    return outcome;
}
