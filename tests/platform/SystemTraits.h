#pragma once

#include <QString>

// What this system's files can be, for the tests that check something only
// some systems have (defined by the system's source).

// A file name may hold any character but '/': a line break, a tab, '*', '?',
// '"', and a dot or blank at its end that stays part of the name.
bool fileNamesHoldAnyCharacter();
// Files have POSIX mode bits, and a folder without write permission takes no new file.
bool filesHaveModeBits();
// Console programs can write text in their output without losing a letter
// (Windows has them write the OEM code page, 437 on an English system).
bool consoleOutputHolds(const QString &text);
