#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends the running command where it arises. The command's
// handler shows message() in the standard error box and the program goes on.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
