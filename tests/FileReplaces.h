#pragma once

// Counts how often a file is put in place anew (created, or renamed over the
// old one), as the kernel reports it: a reader can only ever see the states
// between two such replaces. Linux only.

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

class FileReplaces {
  public:
    explicit FileReplaces(const QString &path)
        : m_name(QFileInfo(path).fileName().toLocal8Bit()),
          m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFileInfo(path).absolutePath().toLocal8Bit().constData(),
                              IN_CREATE | IN_MOVED_TO);
    }
    ~FileReplaces() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileReplaces(const FileReplaces &) = delete;
    FileReplaces &operator=(const FileReplaces &) = delete;

    bool isValid() const { return m_fd >= 0; }

    // The replaces since the last call; -1 when the kernel lost count.
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return got < 0 && errno != EAGAIN ? -1 : count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_Q_OVERFLOW)
                    return -1;
                if (event->len > 0 && m_name == event->name)
                    ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

  private:
    QByteArray m_name;
    int m_fd;
};
