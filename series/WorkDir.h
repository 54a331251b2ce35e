#pragma once

#include <QString>

// The work folder WorkDir: the program folder's private "temp" folder.
QString WorkDirOf(const QString &appDir);

// What a broken send keeps beside the volumes so that it can be resumed.
inline constexpr char kResumeFileName[] = "series.resume";

// True for the program's own files: "a.7z", "a.7z." followed by digits only,
// and the resume file.
bool isOwnWorkFile(const QString &fileName);

// The clean-up script "del.bat" for workDir as it is now: it deletes the
// program's own files there (and first makes workDir when asked).
QByteArray cleanupScript(const QString &workDir, bool createWorkDir);

// Creates WorkDir when missing and deletes the program's own files in it.
void PrepareWorkDir(const QString &appDir);
// Deletes the program's own files in WorkDir; never creates WorkDir.
void ClearWorkDir(const QString &appDir);
