#pragma once

#include "TestTools.h"
#include "platform/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A private program folder for one test: its own AppDir, and so its own WorkDir.
// withArchiver copies the archiver in under the program folder's name for it.
class TestAppDir {
  public:
    explicit TestAppDir(bool withArchiver = false) {
        if (withArchiver)
            addArchiver(path());
    }
    bool isValid() const { return m_dir.isValid(); }
    // Ends with '/', as AppDir does.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return path() + name; }

    // Puts the archiver into another program folder.
    static bool addArchiver(const QString &appDir) {
        return QFile::copy(TestTools::archiver(), archiverPath(appDir));
    }

  private:
    QTemporaryDir m_dir;
};
