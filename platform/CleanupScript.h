#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The work-folder clean-up script "del.bat": a #!/bin/sh script here, a batch
// file on Windows. Every path in it is quoted in the interpreter's own terms,
// so that no folder name can make it touch anything but the files listed.

// The script's text: it makes workDir when createWorkDir is set, then deletes
// each of files (full paths), without asking and also when read-only.
QByteArray cleanupScriptText(const QString &workDir, const QStringList &files, bool createWorkDir);

// Writes text to scriptPath (replacing an earlier one), runs it hidden with
// its folder as current directory, waits for its end and deletes it again.
void runCleanupScript(const QString &scriptPath, const QByteArray &text);
