#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;

// The one way the program shows its message boxes, asks for files and hands
// targets to the system shell, so that a test can stand in for each.
namespace Prompts {

// A plain message box with one OK button.
void message(QWidget *parent, const QString &text);
// The standard error box: error icon, the program's name as title.
void error(QWidget *parent, const QString &text);
// The file-open dialog: several files, no filter; empty when cancelled.
QStringList openFileNames(QWidget *parent, const QString &startDir);
// The system shell's "open" for web pages, mail links and documents; false
// when the system has no program to hand it to.
bool openUrl(const QUrl &url);

// A password asked for, and whether the user wants it remembered.
struct PasswordAnswer {
    QString password;
    bool remember = false;
};
// The modal password prompt; nothing when cancelled. rememberUnavailable: why
// the password cannot be remembered here, or "" when it can.
std::optional<PasswordAnswer> askPassword(QWidget *parent, const QString &question,
                                          const QString &rememberUnavailable);

// Runs a command; an AppError ends it: a refusal shows in a plain message
// box, any other error in the standard error box.
void runCommand(QWidget *parent, const std::function<void()> &command);

struct Hooks {
    std::function<void(const QString &)> message;
    std::function<void(const QString &)> error;
    std::function<QStringList(const QString &)> openFileNames;
    std::function<bool(const QUrl &)> openUrl;
    std::function<std::optional<PasswordAnswer>(const QString &question,
                                                const QString &rememberUnavailable)>
        askPassword;
};

// Replaces the real boxes and dialogs while it lives (tests).
class ScopedHooks {
  public:
    explicit ScopedHooks(Hooks hooks);
    ~ScopedHooks();
    ScopedHooks(const ScopedHooks &) = delete;
    ScopedHooks &operator=(const ScopedHooks &) = delete;

  private:
    Hooks m_previous;
};

} // namespace Prompts
