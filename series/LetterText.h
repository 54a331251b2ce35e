#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The product's web site, named in every letter text.
inline constexpr char kProductSite[] = "https://lorvane.example.com/";

// The block appended to the letter text, line by line.
QStringList letterBlockLines(int letterCount, const QStringList &captions,
                             const QString &fileListMsg, const QString &finalMsg);

// Appends one line the way a text box adds a line: when the text is empty or
// ends in a line break the line goes below; otherwise the first added line
// only ends the last one.
QString appendMemoLine(const QString &text, const QString &line);

// The text's lines, a final line break ending the last line.
QStringList memoLines(const QString &memoText);
// The saved form: every line ended by CR LF, Windows-1251.
QByteArray messageTxtBytes(const QString &memoText);
// Throws AppError naming the file when it cannot be created or written.
void saveMessageTxt(const QString &path, const QString &memoText);

// Appends the block for the series of these volumes to memoText and saves the
// text as appDir + "message.txt".
void WriteLetterText(const QString &appDir, QString &memoText, const QStringList &volumes,
                     const QStringList &captions, const QString &fileListMsg,
                     const QString &finalMsg);
