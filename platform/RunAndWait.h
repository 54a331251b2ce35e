#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Show-window values (SW_HIDE, SW_SHOWNORMAL): on Windows the state of the
// program's console window; this side has no console window to show.
inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;

struct RunOutcome {
    bool started = false;
    int exitCode = -1;
    bool crashed = false;
    QByteArray output; // standard output and standard error, merged
};

// The text in double quotes, an embedded quote written as three, so that the
// command line gives back exactly the text as one argument.
QString quotedArgument(const QString &text);

// The command line: the quoted program, ' ', params, cut to its first 255 characters.
QString buildCommandLine(const QString &program, const QString &params);

// Starts the command line, the current directory being the program's folder,
// and waits without limit. whileWaiting (if set) is called about ten times a
// second while the program runs, so a caller can repaint a progress window.
RunOutcome runAndWaitCapturing(const QString &program, const QString &params, int show,
                               const std::function<void()> &whileWaiting = {});

// A console program's output as text: UTF-8 here; on Windows the console's
// OEM code page, in which console programs write when not told otherwise.
QString consoleOutputText(const QByteArray &output);

// True when the program was started (and has ended), false at once when it could not start.
bool RunAndWait(const QString &program, const QString &params, int show);
