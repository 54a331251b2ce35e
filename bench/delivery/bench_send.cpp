// Sends the series found in WORKDIR (a.7z.001 on) with APPDIR's message.txt
// and unpack.exe to RELAY over one connection, then prints the volume bytes
// per second and the peak resident memory. RELAY takes every form of the send
// dialog's field; CAFILE names the authority of a TLS relay's certificate.

#include "delivery/SeriesSender.h"
#include "delivery/SmtpClient.h"
#include "series/Volumes.h"
#include "settings/AppError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: bench_delivery_send RELAY APPDIR/ WORKDIR/ [CAFILE]\n");
        return 2;
    }
    SeriesInput input;
    input.appDir = args.at(2);
    input.workDir = args.at(3);
    input.sender = u"Bench <bench@example.org>"_s;
    input.recipients = u"sink@example.org"_s;
    input.subject = u"Benchmark series"_s;
    input.bodyLines = {u"A benchmark letter."_s};
    input.volumes = volumesIn(input.workDir); // made beforehand, not by this program

    qint64 volumeBytes = 0;
    for (const QString &volume : std::as_const(input.volumes))
        volumeBytes += QFileInfo(volume).size();

    qint64 reports = 0;
    bool encrypted = false;
    QElapsedTimer timer;
    timer.start();
    try {
        SmtpClient client;
        if (args.size() == 5)
            client.SetCaFile(args.at(4));
        connectRelay(client, relayOf(args.at(1)));
        encrypted = client.encrypted();
        SendHooks hooks;
        hooks.work = [&](qint64) { ++reports; };
        sendSeries(client, input, hooks);
        client.Disconnect();
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("lorvane %s: %d letters, %.1f MB of volumes in %.2f s = %.1f MB/s, %lld progress "
                "reports, peak RSS %.1f MB\n",
                encrypted ? "over TLS" : "plain", input.letterCount(), double(volumeBytes) / 1e6,
                seconds, double(volumeBytes) / 1e6 / seconds, static_cast<long long>(reports),
                double(usage.ru_maxrss) / 1024);
    return 0;
}
