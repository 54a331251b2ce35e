/*
 * Builds a throwaway certificate authority and server certificates with the openssl command in a
 * temporary folder that lives as long as the object. The constructor runs each openssl step in
 * turn. Each accessor returns the --tls-cert and --tls-key option pair for one certificate, in the
 * form TestSmtpServer takes as extra options. isValid tells whether every step succeeded, so it
 * should be checked before any path is used.
 */
#pragma once

#include "TestTools.h"

#include <QProcess>
#include <QTemporaryDir>

// A certificate authority and three server certificates signed by it, made
// with openssl for one test run: one for 127.0.0.1, one for another host, and
// one for 127.0.0.1 with a key too short to trust.
class TestCertificates {
  public:
    TestCertificates() {
        // The steps are chained with &&, so the first failing step skips the rest and leaves m_ok
        // false. The authority is self-signed (-x509), with a P-256 EC key, two days of validity
        // and CA basic constraints.
        m_ok = run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                    "/CN=Lorvane Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                    "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
               serverCertificate("loopback", "IP:127.0.0.1") &&
               serverCertificate("other", "DNS:mail.example.org") &&
               serverCertificate("weak", "IP:127.0.0.1", {"rsa:1024"});
    }
    // The paths below name files that exist only when this is true.
    bool isValid() const { return m_ok; }
    QString authority() const { return path("ca.pem"); }
    // The chain and key of the server certificate for 127.0.0.1.
    QStringList loopbackServer() const {
        return {QStringLiteral("--tls-cert"), path("loopback.pem"), QStringLiteral("--tls-key"),
                path("loopback.key")};
    }
    // A certificate the authority signed for mail.example.org only.
    QStringList otherHostServer() const {
        return {QStringLiteral("--tls-cert"), path("other.pem"), QStringLiteral("--tls-key"),
                path("other.key")};
    }
    // A certificate for 127.0.0.1 with a 1024-bit RSA key.
    QStringList weakKeyServer() const {
        return {QStringLiteral("--tls-cert"), path("weak.pem"), QStringLiteral("--tls-key"),
                path("weak.key")};
    }

  private:
    // The files live in m_dir, which is also openssl's working folder. That is why the bare names
    // given to run resolve here.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

    // The key arguments default to a P-256 EC key. The weak certificate passes {"rsa:1024"}
    // instead, which becomes -newkey rsa:1024.
    bool serverCertificate(const char *stem, const char *altName,
                           const QList<QByteArray> &key = {"ec", "-pkeyopt",
                                                           "ec_paramgen_curve:prime256v1"}) {
        const QString name = QLatin1String(stem);
        QFile extensions(m_dir.filePath(name + QStringLiteral(".ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        // The extension file carries the subject alternative name (an IP or DNS entry). The
        // authority's signing step copies it in through -extfile.
        extensions.write(QByteArray("subjectAltName=") + altName + '\n');
        extensions.close();
        // First a key and a signing request with CN set to the stem, then the authority signs it.
        // Together they produce stem.key and stem.pem. -CAcreateserial creates the serial file on
        // first use, and later certificates reuse it.
        return run(QList<QByteArray>{"req", "-newkey"} + key +
                   QList<QByteArray>{"-nodes", "-keyout", stem + QByteArray(".key"), "-out",
                                     stem + QByteArray(".csr"), "-subj",
                                     "/CN=" + QByteArray(stem)}) &&
               run({"x509", "-req", "-in", stem + QByteArray(".csr"), "-CA", "ca.pem", "-CAkey",
                    "ca.key", "-CAcreateserial", "-days", "2", "-out", stem + QByteArray(".pem"),
                    "-extfile", stem + QByteArray(".ext")});
    }

    // Arguments are converted as Latin-1, which is enough for the ASCII option strings used here.
    bool run(const QList<QByteArray> &arguments) {
        QStringList args;
        for (const QByteArray &argument : arguments)
            args.append(QString::fromLatin1(argument));
        QProcess openssl;
        openssl.setWorkingDirectory(m_dir.path());
        openssl.start(TestTools::openssl(), args);
        // Success needs the process to finish within 60 s, exit normally and return code 0. A
        // crash or timeout counts as failure.
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    // Stays false unless the constructor's whole chain succeeds.
    bool m_ok = false;
};
