#pragma once

// Helpers every test program may use. CapturedPrompts needs lorvane_widgets
// linked in; the rest needs Qt Core alone.

#include "settings/AppError.h"
#include "widgets/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <cstring>
#include <optional>

// Writes bytes to path, creating its folder; true when all of them were written.
inline bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qsizetype at = 0; at < size; at += 4) {
        const quint32 word = generator.generate();
        std::memcpy(bytes.data() + at, &word, size_t(std::min<qsizetype>(4, size - at)));
    }
    return bytes;
}

// The AppError that call throws, or nothing.
template <typename Call> std::optional<AppError> failureOf(Call call) {
    try {
        call();
    } catch (const AppError &failure) {
        return failure;
    }
    return std::nullopt;
}

// The text of the AppError that call throws, or "" when it throws none.
template <typename Call> QString errorOf(Call call) {
    const std::optional<AppError> failure = failureOf(call);
    return failure ? failure->message() : QString();
}

// Sets the default locale while it lives, so that a failing test cannot
// leave it to the next.
class DefaultLocale {
  public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

  private:
    const QLocale m_previous; // QLocale() is the default locale
};

// Records the texts of the message and error boxes shown while it lives;
// the other prompts are the given hooks.
struct CapturedPrompts {
    explicit CapturedPrompts(Prompts::Hooks others = {})
        : m_hooks(withCapture(std::move(others))) {}

    QStringList messages;
    QStringList errors;
    // Runs after each message is recorded, while its box would be open.
    std::function<void()> onMessage;

  private:
    Prompts::Hooks withCapture(Prompts::Hooks hooks) {
        hooks.message = [this](const QString &text) {
            messages.append(text);
            if (onMessage)
                onMessage();
        };
        hooks.error = [this](const QString &text) { errors.append(text); };
        return hooks;
    }

    Prompts::ScopedHooks m_hooks;
};
