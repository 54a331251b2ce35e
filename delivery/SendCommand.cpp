#include "delivery/SendCommand.h"

#include "delivery/PasswordStore.h"
#include "delivery/SmtpClient.h"
#include "platform/ProgramFiles.h"
#include "series/WorkDir.h"
#include "settings/IniStore.h"

using namespace Qt::StringLiterals;

namespace {

// The password for a relay that names a user: from the keyring, or asked for.
// An empty answer for a relay without a user; nothing when cancelled.
std::optional<LoginAnswer> askLogin(const RelayAddress &relay, const SendCommandHooks &hooks) {
    if (relay.user.isEmpty())
        return LoginAnswer{};
    const KeyringLookup stored = readRelayPassword(relay.user, relay.host);
    if (stored.password)
        return LoginAnswer{*stored.password, false};
    return hooks.askPassword(u"Password for %1 at %2"_s.arg(relay.user, relay.host),
                             stored.unavailable);
}

// Connects and logs in; a refused login forgets a remembered password, a
// login that worked keeps one the user asked to remember.
void connectLoggingIn(SmtpClient &client, const RelayAddress &relay, const LoginAnswer &login) {
    try {
        connectRelay(client, relay);
    } catch (const LoginRefused &) {
        forgetRelayPassword(relay.user, relay.host);
        throw;
    }
    if (login.remember && !relay.user.isEmpty()) {
        // A keyring that will not keep it costs only a question at the next
        // send; the series goes out either way.
        (void)rememberRelayPassword(relay.user, relay.host, login.password);
    }
}

} // namespace

std::optional<ResumePoint> resumeOffer(const SeriesRequest &request) {
    return resumableSeries(WorkDirOf(request.appDir), seriesFingerprint(request));
}

SendEnd runSendCommand(SmtpClient &client, const SendOrder &order, const SendCommandHooks &hooks) {
    const RelayAddress relay = relayOf(order.relayText);
    const std::optional<LoginAnswer> login = askLogin(relay, hooks);
    if (!login)
        return SendEnd::Cancelled;
    client.SetPassword(login->password);
    client.SetCaFile(IniStore(settingsFilePath(order.request.appDir))
                         .readString(u"system"_s, u"cafile"_s, QString()));
    const SendMessages &messages = order.request.sendMessages;
    try {
        connectLoggingIn(client, relay, *login);
    } catch (const SmtpRefused &refused) {
        if (!refused.temporary())
            throw;
        if (!order.resume)
            throw AppError(refusalBeforeSending(refused, messages));
        throw AppError(refusalMessage(refused, messages, order.resume->nextLetter - 1,
                                      order.resume->letterCount));
    }

    SeriesInput input;
    ResumePoint point;
    if (order.resume) {
        // The rest of the broken series: no recording, packing or second letter text.
        point = *order.resume;
        input = resumedSeriesInput(order.request, point);
        if (hooks.progressStarting)
            hooks.progressStarting();
    } else {
        ProductionHooks steps;
        steps.beforePacking = hooks.progressStarting;
        steps.packing.afterArchiver = hooks.afterArchiver;
        input = hooks.produce(order.request, steps);
        point = {newSeriesId(),       1,
                 input.letterCount(), seriesFingerprint(order.request),
                 input.bodyLines,     recordVolumes(input.volumes)};
    }
    if (hooks.seriesReady)
        hooks.seriesReady(input.letterCount());
    sendResumable(client, input, hooks.sending, point, messages);
    return SendEnd::Sent;
}
