/*
 * Loads the send command's texts in one language and fills them with a server's refusal.
 * readSendMessages copies each entry of kSendLangTexts into the field at the same place in its
 * table. The message functions put the reply, quoted on one line, and the letter counts into those
 * templates.
 */
#include "delivery/SendMessages.h"

#include "delivery/SmtpClient.h"
#include "settings/Languages.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The server's words on one line, as a message quotes them.
QString quoted(const SmtpRefused &refused) {
    // replace works on a copy of the reply, turning each line break into a space.
    return u'"' + QString(refused.reply()).replace(u'\n', u' ') + u'"';
}

QString stepName(SmtpStep step, const SendMessages &texts) {
    switch (step) {
    case SmtpStep::Sender:
        return texts.stepSender;
    case SmtpStep::Recipient:
        return texts.stepRecipient;
    case SmtpStep::Letter:
        return texts.stepLetter;
    case SmtpStep::Session:
        break;
    }
    return texts.stepSession;
}

} // namespace

SendMessages readSendMessages(const IniStore &store, const QString &langCode) {
    // One target per text, in the order of the table.
    QString SendMessages::*const targets[] = {
        &SendMessages::tryLater,   &SendMessages::tryLaterBeforeSending,
        &SendMessages::refused,    &SendMessages::stepSession,
        &SendMessages::stepSender, &SendMessages::stepRecipient,
        &SendMessages::stepLetter, &SendMessages::closingRefused,
        &SendMessages::noUnpacker};
    static_assert(std::size(targets) == std::size(kSendLangTexts));
    SendMessages texts;
    for (size_t i = 0; i < std::size(targets); ++i)
        texts.*targets[i] = readSendLangText(store, langCode, kSendLangTexts[i]);
    return texts;
}

QString refusalMessage(const SmtpRefused &refused, const SendMessages &texts, int delivered,
                       int letterCount) {
    // One pass over the text: the server's words may hold "%2" themselves.
    const QString done = QString::number(delivered);
    const QString all = QString::number(letterCount);
    if (refused.temporary())
        return texts.tryLater.arg(quoted(refused), done, all, QString::number(delivered + 1));
    return texts.refused.arg(stepName(refused.step(), texts), quoted(refused), done, all);
}

QString refusalBeforeSending(const SmtpRefused &refused, const SendMessages &texts) {
    return texts.tryLaterBeforeSending.arg(quoted(refused));
}

QString closingRefusedMessage(const SmtpRefused &refused, const SendMessages &texts, int volumes) {
    return texts.closingRefused.arg(QString::number(volumes), quoted(refused));
}
