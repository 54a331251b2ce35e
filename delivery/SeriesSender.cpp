/*
 * Connects an SmtpClient to a relay and sends a numbered series of letters over it. connectRelay
 * must run first. sendSeries checks the size limit, then builds and sends each letter under one
 * shared series id, calling each hook only when it is set.
 */
#include "delivery/SeriesSender.h"

#include "delivery/SmtpClient.h"
#include "platform/ProgramFiles.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

void connectRelay(SmtpClient &client, const RelayAddress &relay) {
    if (client.Connected())
        client.Disconnect();
    const bool secure = relay.security != RelaySecurity::Plain;
    client.Connect(relay, secure ? kSecureConnectTimeoutMs : kConnectTimeoutMs);
    if (!client.Connected())
        throw AppError::refusal(u"SMTP server not aviable"_s);
}

void sendSeries(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                const SendStart &start) {
    const QString seriesId = start.seriesId.isEmpty() ? newSeriesId() : start.seriesId;
    checkSizeLimit(input, client.sizeLimit(), seriesId);

    // A firstLetter of 0 or below starts at 1, and one beyond letterCount sends nothing.
    for (int i = std::max(1, start.firstLetter); i <= input.letterCount(); ++i) {
        const QString carried = input.carriedFile(i);
        if (hooks.letterStarting)
            hooks.letterStarting(
                i, QFileInfo(carried.isEmpty() ? letterTextPath(input.appDir) : carried).size());
        client.Send(buildLetter(input, i, seriesId), hooks.work);
        if (hooks.letterSent)
            hooks.letterSent(i);
    }
}
