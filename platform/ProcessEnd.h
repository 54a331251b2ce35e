#pragma once

#include "platform/RunAndWait.h"

class QProcess;

// Waits for a process just started to run and end, calling whileWaiting
// (if set) about ten times a second meanwhile; what it came to. Each system's
// runner starts the process its own way and ends here.
RunOutcome outcomeOfStarted(QProcess &process, const std::function<void()> &whileWaiting);
