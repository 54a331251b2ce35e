#pragma once

#include <QString>
#include <QStringList>

enum class Priority { Normal };

// One letter: sender, recipients, subject, body lines and file attachments.
// Attachments are named by path and read only when the letter is written.
class MailMessage {
  public:
    void Clear();
    void SetBody(const QStringList &lines) { m_body = lines; }
    void SetSender(const QString &text) { m_sender = text; }
    // Replaces the recipients by the addresses in text, split at ',' and ';'.
    void SetRecipients(const QString &text);
    void SetSubject(const QString &subject) { m_subject = subject; }
    void SetPriority(Priority p) { m_priority = p; }
    void AddFileAttachment(const QString &path) { m_attachments.append(path); }

    // Threading of a series: the first letter's id is referenced by the rest.
    void SetMessageId(const QString &id) { m_messageId = id; }
    void SetInReplyTo(const QString &id) { m_inReplyTo = id; }

    const QStringList &body() const { return m_body; }
    const QString &sender() const { return m_sender; }
    const QStringList &recipients() const { return m_recipients; }
    const QString &subject() const { return m_subject; }
    Priority priority() const { return m_priority; }
    const QStringList &attachments() const { return m_attachments; }
    const QString &messageId() const { return m_messageId; }
    const QString &inReplyTo() const { return m_inReplyTo; }

    // The bare address of the sender ("Name <a@b>" gives "a@b").
    QString senderAddress() const;

  private:
    QStringList m_body;
    QString m_sender;
    QStringList m_recipients;
    QString m_subject;
    Priority m_priority = Priority::Normal;
    QStringList m_attachments;
    QString m_messageId;
    QString m_inReplyTo;
};

// "Name <a@b>" gives "a@b"; a bare address is given back trimmed.
QString mailboxAddress(const QString &mailbox);
// "Name <a@b>" and "\"Name\" <a@b>" give "Name"; a bare address gives "".
QString mailboxDisplayName(const QString &mailbox);
// True for a plain RFC 5321 mailbox, the only kind that may go into MAIL FROM,
// RCPT TO and the headers: an ASCII dot-string local part, '@', and a domain
// name or an address literal ("[127.0.0.1]", "[IPv6:::1]").
bool isPlainAddress(const QString &address);
