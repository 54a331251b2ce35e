#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Asks for one password: a masked field with the focus, Enter confirms and
// Escape cancels; "Remember" offers to keep it, or says why it cannot.
class PasswordPrompt : public QDialog {
    Q_OBJECT
  public:
    PasswordPrompt(const QString &question, const QString &rememberUnavailable, QWidget *parent);

    QLineEdit *edPassword = nullptr;
    QCheckBox *cbRemember = nullptr;
};
