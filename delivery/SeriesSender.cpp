#include "delivery/SeriesSender.h"

#include "delivery/SmtpClient.h"
#include "platform/ProgramFiles.h"
#include "series/Volumes.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

bool connectRelay(SmtpClient &client, const QString &relay) {
    if (client.Connected())
        client.Disconnect();
    client.SetHost(relay);
    const std::optional<RelayAddress> address = parseRelay(relay);
    const bool secure = address && address->security != RelaySecurity::Plain;
    client.Connect(secure ? kSecureConnectTimeoutMs : kConnectTimeoutMs);
    return client.Connected();
}

void sendSeries(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                const SendStart &start) {
    const QString seriesId = start.seriesId.isEmpty() ? newSeriesId() : start.seriesId;
    checkSizeLimit(input, client.sizeLimit(), seriesId);

    for (int i = std::max(1, start.firstLetter); i <= input.letterCount; ++i) {
        const bool closing = i == input.letterCount;
        const QString carried = closing ? unpackerPath(input.appDir) : VolumePath(input.workDir, i);
        if (hooks.letterStarting)
            hooks.letterStarting(i, QFileInfo(carried).size());
        client.Send(buildLetter(input, i, seriesId), hooks.work);
        if (hooks.letterSent)
            hooks.letterSent(i);
    }
}
