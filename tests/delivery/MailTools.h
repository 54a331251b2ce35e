#pragma once

// Test helpers: the loopback aiosmtpd server and Python's email parser, both
// run as /usr/bin/python3 helpers from tests/tools/.

#include "TestSupport.h"
#include "TestTools.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// One aiosmtpd server on 127.0.0.1; it ends when this object closes its stdin.
class TestSmtpServer {
  public:
    explicit TestSmtpServer(const QStringList &options = {}) {
        m_process.start(
            TestTools::python(),
            QStringList{TestTools::tool(QStringLiteral("smtp_server.py")), m_out.path()} + options);
        if (m_process.waitForStarted() && m_process.waitForReadyRead(20000))
            m_port = quint16(QString::fromLatin1(m_process.readLine()).trimmed().toUInt());
    }
    ~TestSmtpServer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    QString relay() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    // The received messages in arrival order.
    QStringList messages() const {
        QStringList files;
        for (const QString &name :
             QDir(m_out.path()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
            files.append(m_out.path() + QLatin1Char('/') + name);
        return files;
    }

  private:
    QTemporaryDir m_out;
    QProcess m_process;
    quint16 m_port = 0;
};

// Python's view of the messages: one JSON object per file; decoded attachment
// payloads go to payloadDir/<1-based letter index>/<file name>.
inline QJsonArray parseMails(const QStringList &files, const QString &payloadDir) {
    QProcess parser;
    parser.start(TestTools::python(),
                 QStringList{TestTools::tool(QStringLiteral("mail_parse.py")), payloadDir} + files);
    parser.waitForFinished(60000);
    if (parser.exitCode() != 0)
        qWarning("mail_parse.py: %s", parser.readAllStandardError().constData());
    return QJsonDocument::fromJson(parser.readAllStandardOutput()).array();
}

// Runs 7-Zip with arguments in folder; true on exit code 0.
inline bool runSevenZip(const QStringList &arguments, const QString &folder) {
    QProcess archiver;
    archiver.setWorkingDirectory(folder);
    archiver.start(TestTools::archiver(), arguments);
    return archiver.waitForFinished(120000) && archiver.exitStatus() == QProcess::NormalExit &&
           archiver.exitCode() == 0;
}
