#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A private program folder for one test: its own AppDir, and so its own WorkDir.
// withArchiver links the system 7-Zip in as "7za", as the build does.
class TestAppDir {
  public:
    explicit TestAppDir(bool withArchiver = false) {
        if (withArchiver)
            QFile::link(QStringLiteral(LORVANE_SEVENZIP), path() + QStringLiteral("7za"));
    }
    bool isValid() const { return m_dir.isValid(); }
    // Ends with '/', as AppDir does.
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString &name) const { return path() + name; }

  private:
    QTemporaryDir m_dir;
};
