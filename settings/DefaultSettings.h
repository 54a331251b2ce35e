#pragma once

#include <QByteArray>
#include <QString>

// Values the first-run settings file offers.
inline constexpr char kDefaultRelayHost[] = "localhost";
inline constexpr char kExampleRecipient[] = "recipient@example.com";
inline constexpr char kExampleSender[] = "sender@example.com";

// The 84 lines of the first-run settings file, padded, CR LF, Windows-1251.
QByteArray defaultSettingsBytes();
// Writes the file; any failure is silent (false), and what was written stays.
bool writeDefaultSettingsFile(const QString &path);
