#include "delivery/RelayAddress.h"

#include "settings/AppError.h"
#include "settings/Cp1251.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Five digits at most keep toInt in range; the bounds then drop "0" and "65536" to "99999".
std::optional<quint16> portOf(const QString &text) {
    static const QRegularExpression digits(u"^[0-9]{1,5}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

bool isIpv6(const QString &text) {
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

RelayAddress hostPort(const QString &host, quint16 port) {
    RelayAddress address;
    address.host = host;
    address.port = port;
    return address;
}

// "host", "host:port", "[IPv6]", "[IPv6]:port" or a bare IPv6 address.
std::optional<RelayAddress> parseHostPort(const QString &relay, quint16 defaultPort) {
    // Capture 2 is the text after a colon behind the brackets; "[::1]:" leaves it empty, which
    // portOf refuses.
    static const QRegularExpression bracketed(u"^\\[([^\\]]+)\\](?::([^:]*))?$"_s);
    if (relay.startsWith(u'[')) {
        const QRegularExpressionMatch match = bracketed.match(relay);
        if (!match.hasMatch() || !isIpv6(match.captured(1)))
            return std::nullopt;
        if (!match.hasCaptured(2))
            return hostPort(match.captured(1), defaultPort);
        const std::optional<quint16> port = portOf(match.captured(2));
        if (!port)
            return std::nullopt;
        return hostPort(match.captured(1), *port);
    }
    // Unbracketed, two or more colons can only be a whole IPv6 address on the default port: "::1"
    // passes, "host:25:1" does not.
    if (relay.count(u':') > 1)
        return isIpv6(relay) ? std::optional(hostPort(relay, defaultPort)) : std::nullopt;

    const QString host = relay.section(u':', 0, 0);
    // One character at least, so ":25" fails, as does any '@' or '/'.
    static const QRegularExpression hostName(u"^[A-Za-z0-9._-]+$"_s);
    if (!hostName.match(host).hasMatch())
        return std::nullopt;
    if (!relay.contains(u':'))
        return hostPort(host, defaultPort);
    const std::optional<quint16> port = portOf(relay.section(u':', 1));
    if (!port)
        return std::nullopt;
    return hostPort(host, *port);
}

struct SchemeForm {
    QString scheme;
    RelaySecurity security;
    quint16 defaultPort;
};

const SchemeForm kSchemeForms[] = {{u"smtp://"_s, RelaySecurity::StartTls, 587},
                                   {u"smtps://"_s, RelaySecurity::ImplicitTls, 465}};

const SchemeForm *schemeOf(const QString &relay) {
    for (const SchemeForm &form : kSchemeForms) {
        if (relay.startsWith(form.scheme, Qt::CaseInsensitive))
            return &form;
    }
    return nullptr;
}

// The user part of "user@host" (a login may hold '@' itself, so the last one
// ends it); empty when there is none.
QString userInfoOf(const QString &authority) {
    const qsizetype at = authority.lastIndexOf(u'@');
    return at < 0 ? QString() : authority.left(at);
}

// A ':' in the user part, written or percent-encoded, starts a password: the
// server would otherwise get "user:password" as the login name.
bool holdsPassword(const QString &userInfo) {
    return QUrl::fromPercentEncoding(userInfo.toUtf8()).contains(u':');
}

std::optional<RelayAddress> parseForm(const QString &relay) {
    const SchemeForm *form = schemeOf(relay);
    // Without a scheme a login is no part of the form: "bob@mail" fails the host name pattern.
    if (!form)
        return parseHostPort(relay, 25);

    QString authority = relay.mid(form->scheme.size());
    if (authority.endsWith(u'/'))
        authority.chop(1);
    const QString userInfo = userInfoOf(authority);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0 && (userInfo.isEmpty() || holdsPassword(userInfo)))
        return std::nullopt;
    std::optional<RelayAddress> address =
        parseHostPort(at < 0 ? authority : authority.mid(at + 1), form->defaultPort);
    if (!address)
        return std::nullopt;
    address->security = form->security;
    address->user = QUrl::fromPercentEncoding(userInfo.toUtf8());
    // Decoding can yield NUL, CR or LF from "%00", "%0D" or "%0A"; such a login gives nothing.
    if (address->user.contains(u'\0') || address->user.contains(u'\r') ||
        address->user.contains(u'\n'))
        return std::nullopt;
    return address;
}

} // namespace

std::optional<RelayAddress> parseRelay(const QString &text) {
    const QString relay = text.trimmed();
    std::optional<RelayAddress> address = parseForm(relay);
    if (address)
        address->text = relay;
    return address;
}

bool relayFieldHoldsPassword(const QString &text) {
    const QString relay = text.trimmed();
    const SchemeForm *form = schemeOf(relay);
    // "bob:pw@host" has no scheme, so it is not reported here; parseRelay fails it as an address
    // instead.
    return form && holdsPassword(userInfoOf(relay.mid(form->scheme.size())));
}

void checkRelayKeepable(const QString &relay) {
    for (const QChar *at = relay.cbegin(); at != relay.cend(); ++at) {
        // A high surrogate takes the next unit with it as one character, except at the very end.
        const qsizetype length = at->isHighSurrogate() && at + 1 != relay.cend() ? 2 : 1;
        const QString character(at, length);
        // Kept only when toAnsi then fromAnsi gives the character back unchanged.
        if (fromAnsi(toAnsi(character)) != character)
            throw AppError::refusal(
                u"The SMTP server \"%1\" is not saved: lorvane.ini is Windows-1251 text, "
                "which has no \"%2\", so the next start would read another server or login. "
                "Write a login with such letters percent-encoded (UTF-8), for example "
                "%C3%A9 for \u00e9."_s.arg(relay, character));
        at += length - 1;
    }
}

RelayAddress relayOf(const QString &text) {
    // Checked first: parseRelay refuses such a field too, but that would end in the general format
    // error.
    if (relayFieldHoldsPassword(text))
        throw AppError::refusal(
            u"The SMTP server field holds a password (user:password@). The field is saved "
            "to lorvane.ini as typed, so write only the user name there; the password is "
            "asked for when sending."_s);
    const std::optional<RelayAddress> relay = parseRelay(text);
    if (!relay)
        throw AppError(u"Cannot connect to SMTP server \"%1\": not a host name, host:port, "
                       "[IPv6 address]:port, smtp://[user@]host[:port] or "
                       "smtps://[user@]host[:port]"_s.arg(text));
    return *relay;
}

QString relayDisplayName(const RelayAddress &relay) {
    // The host name pattern bars colons, so only IPv6 is bracketed: ::1 on 587 shows as
    // "[::1]:587".
    const QString host = relay.host.contains(u':') ? u'[' + relay.host + u']' : relay.host;
    return u"%1:%2"_s.arg(host).arg(relay.port);
}

QString ehloName(const QString &hostName, const QHostAddress &local) {
    // "mail.example" is used as it is; "localhost" has no dot and falls back to the address
    // literal.
    static const QRegularExpression dottedDomain(u"\\A[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+\\z"_s);
    if (dottedDomain.match(hostName).hasMatch())
        return hostName;
    QHostAddress address = local;
    address.setScopeId(QString()); // a zone index has no place in a literal
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return u"[IPv6:%1]"_s.arg(address.toString());
    return u"[%1]"_s.arg(address.toString());
}
