/*
 * Each prompt first looks for its function in the installed Hooks and, when one is set, calls it
 * in place of the real dialog or shell call. ScopedHooks swaps a set in and puts the previous one
 * back when it is destroyed, so nested scopes unwind in reverse order. runCommand sends AppError
 * failures through message or error, and so through the hooks too.
 */
#include "widgets/Prompts.h"

#include "platform/OpenDocument.h"
#include "settings/AppError.h"
#include "widgets/Artwork.h"
#include "widgets/PasswordPrompt.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace Prompts {
namespace {

// A function-local static, built on first use; while its functions are empty, the real dialogs are
// used.
Hooks &installed() {
    static Hooks hooks;
    return hooks;
}

const QString kProgramName = u"Lorvane"_s;

// The program's face, and wide enough for the window manager to show the
// title beside its caption buttons (an icon and three buttons, each about a
// caption bar's height wide).
void showBox(QMessageBox::Icon icon, QWidget *parent, const QString &text) {
    QMessageBox box(icon, kProgramName, text, QMessageBox::Ok, parent);
    box.setFont(Artwork::arial(12));
    box.setTextFormat(Qt::PlainText); // file names and server replies are never markup
    const int captionBar = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const QFont title = Artwork::arial(13, true);
    // For instance, a title 70 pixels wide with a 30-pixel caption bar gives 70 + 4 × 30 = 190
    // pixels.
    const int width = QFontMetrics(title).horizontalAdvance(kProgramName) + 4 * captionBar;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    // A fixed-width spacer in a new bottom row spanning every column holds the box at least that
    // wide.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

} // namespace

void message(QWidget *parent, const QString &text) {
    if (installed().message)
        return installed().message(text);
    showBox(QMessageBox::NoIcon, parent, text);
}

void error(QWidget *parent, const QString &text) {
    if (installed().error)
        return installed().error(text);
    showBox(QMessageBox::Critical, parent, text);
}

QStringList openFileNames(QWidget *parent, const QString &startDir) {
    if (installed().openFileNames)
        return installed().openFileNames(startDir);
    return QFileDialog::getOpenFileNames(parent, QString(), startDir);
}

bool openUrl(const QUrl &url) {
    if (installed().openUrl)
        return installed().openUrl(url);
    return openWithSystemHandler(url);
}

std::optional<PasswordAnswer> askPassword(QWidget *parent, const QString &question,
                                          const QString &rememberUnavailable) {
    if (installed().askPassword)
        return installed().askPassword(question, rememberUnavailable);
    PasswordPrompt prompt(question, rememberUnavailable, parent);
    // Cancel, Escape or closing the window gives nothing; OK returns the text even when it is
    // empty.
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return PasswordAnswer{prompt.edPassword->text(), prompt.cbRemember->isChecked()};
}

void runCommand(QWidget *parent, const std::function<void()> &command) {
    try {
        // Only AppError is caught; any other exception passes on to the caller.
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
