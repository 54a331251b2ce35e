#pragma once

#include "TestSupport.h"

// Writes a small executable sh script for tests that need a program to run.
inline bool writeScript(const QString &path, const QByteArray &body) {
    return writeFile(path, "#!/bin/sh\n" + body) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
