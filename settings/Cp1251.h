#pragma once

#include <QByteArray>
#include <QString>

// All 8-bit text the program stores or sends is Windows-1251, from a built-in
// table: the Windows build of Qt has no converters for named code pages.
// A character the code page cannot hold becomes '?'.
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
