/*
 * Builds the password dialog in one column: the question, a masked field, the Remember box and
 * OK/Cancel. Prompts::askPassword runs it and reads edPassword and cbRemember afterwards.
 */
#include "widgets/PasswordPrompt.h"

#include "widgets/Artwork.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

PasswordPrompt::PasswordPrompt(const QString &question, const QString &rememberUnavailable,
                               QWidget *parent)
    : QDialog(parent) {
    setObjectName(u"PasswordPrompt"_s);
    setWindowTitle(u"Lorvane"_s);
    setFont(Artwork::arial(12));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(question, this);
    // Plain text, so a question containing angle brackets is not taken as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    edPassword = new QLineEdit(this);
    edPassword->setObjectName(u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(edPassword);

    cbRemember = new QCheckBox(u"Remember"_s, this);
    cbRemember->setObjectName(u"cbRemember"_s);
    // A non-empty reason disables the box, which stays unchecked, so the answer's remember flag is
    // false; the tooltip then gives that reason.
    if (!rememberUnavailable.isEmpty()) {
        cbRemember->setEnabled(false);
        cbRemember->setToolTip(rememberUnavailable);
    } else {
        cbRemember->setToolTip(u"Keep the password in the system keyring"_s);
    }
    layout->addWidget(cbRemember);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    edPassword->setFocus();
}
