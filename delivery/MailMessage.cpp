/*
 * Resets a letter, splits recipient text into addresses, and parses "Name <address>" mailbox texts
 * into address and display name; isPlainAddress checks an address against a fixed pattern.
 */
#include "delivery/MailMessage.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

void MailMessage::Clear() {
    *this = MailMessage();
}

void MailMessage::SetRecipients(const QString &text) {
    static const QRegularExpression separators(u"[,;]"_s);
    m_recipients.clear();
    // e.g. " a@b; c@d,,e@f " gives three addresses; empty pieces between separators are dropped.
    for (const QString &part : text.trimmed().split(separators)) {
        const QString address = part.trimmed();
        if (!address.isEmpty())
            m_recipients.append(address);
    }
}

QString MailMessage::senderAddress() const {
    return mailboxAddress(m_sender);
}

QString mailboxAddress(const QString &mailbox) {
    const QString text = mailbox.trimmed();
    // The last '<' counts, and only when the text ends in '>'; "a@b" and "Name <a@b" come back
    // whole.
    const qsizetype open = text.lastIndexOf(u'<');
    if (open >= 0 && text.endsWith(u'>'))
        return text.mid(open + 1, text.size() - open - 2).trimmed();
    return text;
}

QString mailboxDisplayName(const QString &mailbox) {
    const QString text = mailbox.trimmed();
    const qsizetype open = text.lastIndexOf(u'<');
    if (open < 0 || !text.endsWith(u'>'))
        return {};
    QString name = text.left(open).trimmed();
    // Only one pair of surrounding quotes is stripped; escapes inside stay as written.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool isPlainAddress(const QString &address) {
    // Local part: atext words joined by single dots; domain: dotted labels or a literal.
    static const QRegularExpression plain(
        u"\\A[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*|\\[[0-9]{1,3}(\\.[0-9]{1,3}){3}\\]|\\[IPv6:[0-9A-Fa-f:.]+\\])\\z"_s);
    // Anchored at both ends, so a match inside a longer text does not count.
    return plain.match(address).hasMatch();
}
