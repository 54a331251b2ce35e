#pragma once

#include <QByteArray>
#include <QString>

// All 8-bit text the program stores or sends is Windows-1251.
// A character the code page cannot hold becomes '?'.
QByteArray toAnsi(const QString &text);
QString fromAnsi(const QByteArray &bytes);
