#pragma once

#include "unpack/core/Disk.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The unpacker's core speaks UTF-8 and std::filesystem paths; the tests speak Qt.
inline disk::Path pathOf(const QString &path) {
    return disk::fromUtf8(path.toStdString());
}

inline QString textOf(const std::string &text) {
    return QString::fromStdString(text);
}

inline QStringList textsOf(const std::vector<std::string> &texts) {
    QStringList list;
    for (const std::string &text : texts)
        list << textOf(text);
    return list;
}
