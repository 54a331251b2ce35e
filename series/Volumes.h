#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// "001", "042", "100", "1000".
QString CorrectExt(int n);
// WorkDir + "a.7z." + CorrectExt(n).
QString VolumePath(const QString &workDir, int n);
// The volumes in workDir, ".001" on up to the first missing number. Packing
// reads the folder this way once; everything after it carries what PackFiles returned.
QStringList volumesIn(const QString &workDir);
// The size combo's text as kilobytes: blanks before it, a sign, decimal digits.
// Any other text (also trailing blanks, or a value beyond 32 bits) gives 1000.
int ReadPartSize(const QString &sizeText);

// One line per path, CR LF, in UTF-8: the archiver reads list files so
// unless told otherwise, on every system.
QByteArray listFileBytes(const QStringList &fullPaths);

struct PackHooks {
    std::function<void()> whileArchiving; // called while the archiver runs
    std::function<void()> afterArchiver;  // the caller's step right after the archiver has ended
};

// Writes "list.bak", runs the archiver of the program folder, deletes the list and renames an
// unsplit "a.7z" to "a.7z.001". When the archive was not made it throws an
// AppError refusal with the message to show (the archiver's own lines quoted).
// Returns the volumes it made, in series order.
QStringList PackFiles(const QString &appDir, const QStringList &fullPaths, int partSizeKb,
                      const PackHooks &hooks = {});
