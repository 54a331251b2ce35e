#pragma once

#include "platform/RunAndWait.h"

// Creates the process of commandLine as it stands (no application name, a
// new console shown as show says, normal priority) in currentDir and waits
// for its end, its output read through a pipe.
RunOutcome runCommandLine(const QString &commandLine, const QString &currentDir, int show,
                          const std::function<void()> &whileWaiting);
