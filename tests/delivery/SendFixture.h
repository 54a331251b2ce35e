#pragma once

#include "MailTools.h"
#include "TestAppDir.h"

#include "delivery/SeriesSender.h"
#include "delivery/SmtpClient.h"
#include "series/Volumes.h"

// A program folder ready to send: message.txt, unpack.exe and the volumes in
// temp/, with the letters' header texts and body. Tests send it through the
// product's send routine, as the send dialog does.
struct SendFixture {
    TestAppDir app;
    SeriesInput input;
    // The letters the routine reported accepted, over every send.
    QList<int> sent;

    SendFixture() {
        writeFile(app.file(QStringLiteral("message.txt")),
                  "Files of the series\r\n | a.7z.001\r\n");
        writeFile(app.file(QStringLiteral("unpack.exe")), randomBytes(5000, 1));
        input.appDir = app.path();
        input.workDir = app.file(QStringLiteral("temp/"));
        input.sender = QStringLiteral("Sender Name <from@example.org>");
        input.recipients = QStringLiteral("  one@example.org, two@example.org ");
        input.subject = QStringLiteral("Holiday photos");
        input.bodyLines = {QStringLiteral("Hello,"), QStringLiteral("here they are.")};
        QDir().mkpath(input.workDir);
    }

    // Volumes of zero bytes in the given sizes, where only the bytes matter.
    bool writeVolumes(const QList<qint64> &sizes) {
        removeVolumes();
        bool written = true;
        input.volumes.clear();
        for (int n = 1; n <= sizes.size(); ++n) {
            QFile volume(VolumePath(input.workDir, n));
            written =
                written && volume.open(QIODevice::WriteOnly) && volume.resize(sizes.at(n - 1));
            input.volumes.append(volume.fileName());
        }
        return written;
    }

    // The named files of folder packed by 7-Zip in volumes of partKb.
    bool pack(const QString &folder, const QStringList &names, int partKb) {
        removeVolumes();
        const bool packed =
            runSevenZip(QStringList{QStringLiteral("a"), input.workDir + QStringLiteral("a.7z"),
                                    QStringLiteral("-v%1k").arg(partKb)} +
                            names,
                        folder);
        // 7-Zip stands in for packing here, so the series is what it left.
        input.volumes = volumesIn(input.workDir);
        return packed;
    }

    // Connects client to relay and sends the series from start; the text of
    // the AppError that ended it, or "".
    QString send(SmtpClient &client, const QString &relay, const SendStart &start = {}) {
        return errorOf([&] {
            connectRelay(client, relayOf(relay));
            sendSeries(client, input, hooks(), start);
        });
    }

    // Sends over the connection client holds, from start.
    QString resend(SmtpClient &client, const SendStart &start) {
        return errorOf([&] { sendSeries(client, input, hooks(), start); });
    }

  private:
    SendHooks hooks() {
        SendHooks hooks;
        hooks.letterSent = [this](int i) { sent.append(i); };
        return hooks;
    }

    void removeVolumes() {
        for (int n = 1; QFile::exists(VolumePath(input.workDir, n)); ++n)
            QFile::remove(VolumePath(input.workDir, n));
    }
};
