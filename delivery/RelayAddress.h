#pragma once

#include <QString>
#include <optional>

class QHostAddress;

// How the session with the relay is protected.
enum class RelaySecurity {
    Plain,       // no encryption, no login: "host", "host:port"
    StartTls,    // "smtp://": STARTTLS required before anything else
    ImplicitTls, // "smtps://": TLS from the first byte
};

// Where the relay field points: "host" means port 25.
struct RelayAddress {
    QString host;
    quint16 port = 25;
    RelaySecurity security = RelaySecurity::Plain;
    // The login name; only the secure forms carry one.
    QString user;
    // The field as typed, blanks around it dropped, as messages name it.
    QString text;
};

// "host", "host:port", "[IPv6]:port", or a bare IPv6 address on port 25;
// "smtp://[user@]host[:port]" (STARTTLS, port 587) and
// "smtps://[user@]host[:port]" (TLS, port 465), the user percent-decoded.
// Blanks around it are ignored; nothing for any other text.
std::optional<RelayAddress> parseRelay(const QString &relay);

// True when the field holds a password (user:password@), which would be saved
// to the settings file with the field.
bool relayFieldHoldsPassword(const QString &relay);

// The settings file is Windows-1251 text: a field holding a character that
// code page lacks would come back as another relay or login. Throws an
// AppError refusal naming the character; returns when the field can be kept.
void checkRelayKeepable(const QString &relay);

// The relay field parsed once for a send: a password in it is a refusal, any
// text parseRelay does not take an error; both throw AppError.
RelayAddress relayOf(const QString &relay);

// The relay as messages name it: "host:port", an IPv6 host in brackets.
QString relayDisplayName(const RelayAddress &relay);

// The name to greet with: the local host name when it is a dotted domain,
// else the address literal of the connection's local address.
QString ehloName(const QString &hostName, const QHostAddress &local);
