#pragma once

#include <QString>
#include <stdexcept>

// A failure that ends the running command where it arises. An error shows in
// the standard error box; a refusal (the program's own "why not") shows in a
// plain message box. Either way the program goes on.
class AppError : public std::runtime_error {
  public:
    enum class Kind { Error, Refusal };

    explicit AppError(const QString &message, Kind kind = Kind::Error)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}
    static AppError refusal(const QString &message) { return AppError(message, Kind::Refusal); }

    QString message() const { return m_message; }
    bool isRefusal() const { return m_kind == Kind::Refusal; }

  private:
    QString m_message;
    Kind m_kind;
};
