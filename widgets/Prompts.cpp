#include "widgets/Prompts.h"

#include "platform/OpenDocument.h"
#include "settings/AppError.h"
#include "widgets/PasswordPrompt.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace Prompts {
namespace {

Hooks &installed() {
    static Hooks hooks;
    return hooks;
}

const QString kProgramName = u"Lorvane"_s;

} // namespace

void message(QWidget *parent, const QString &text) {
    if (installed().message)
        return installed().message(text);
    QMessageBox box(QMessageBox::NoIcon, kProgramName, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // file names and server replies are never markup
    box.exec();
}

void error(QWidget *parent, const QString &text) {
    if (installed().error)
        return installed().error(text);
    QMessageBox box(QMessageBox::Critical, kProgramName, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QStringList openFileNames(QWidget *parent, const QString &startDir) {
    if (installed().openFileNames)
        return installed().openFileNames(startDir);
    return QFileDialog::getOpenFileNames(parent, QString(), startDir);
}

void openUrl(const QUrl &url) {
    if (installed().openUrl)
        return installed().openUrl(url);
    openWithSystemHandler(url);
}

std::optional<PasswordAnswer> askPassword(QWidget *parent, const QString &question,
                                          const QString &rememberUnavailable) {
    if (installed().askPassword)
        return installed().askPassword(question, rememberUnavailable);
    PasswordPrompt prompt(question, rememberUnavailable, parent);
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return PasswordAnswer{prompt.edPassword->text(), prompt.cbRemember->isChecked()};
}

void runCommand(QWidget *parent, const std::function<void()> &command) {
    try {
        command();
    } catch (const AppError &failure) {
        if (failure.isRefusal())
            message(parent, failure.message());
        else
            error(parent, failure.message());
    }
}

ScopedHooks::ScopedHooks(Hooks hooks) : m_previous(installed()) {
    installed() = std::move(hooks);
}

ScopedHooks::~ScopedHooks() {
    installed() = m_previous;
}

} // namespace Prompts
