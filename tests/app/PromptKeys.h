#pragma once

// Drives the real password prompt from the keyboard once it opens.

#include "widgets/PasswordPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs act on each PasswordPrompt once its modal loop runs, while it lives.
class AtEachPrompt : public QObject {
  public:
    explicit AtEachPrompt(std::function<void(PasswordPrompt *)> act) : m_act(std::move(act)) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *prompt = qobject_cast<PasswordPrompt *>(watched))
                QTimer::singleShot(0, prompt, [this, prompt] { m_act(prompt); });
        return false;
    }

  private:
    std::function<void(PasswordPrompt *)> m_act;
};

// Activates the prompt as a window manager does with a window that opens;
// the widget that then has the keyboard focus, or nullptr.
inline QWidget *focusOnOpening(PasswordPrompt *prompt) {
    prompt->activateWindow();
    return QTest::qWaitFor([prompt] { return QApplication::activeWindow() == prompt; })
               ? QApplication::focusWidget()
               : nullptr;
}

// At each prompt that opens: types the password into the field with the
// focus, ticks Remember when told, and presses Enter; records what it showed.
class PromptTypist {
  public:
    PromptTypist(const QString &password, bool tickRemember)
        : m_password(password), m_tickRemember(tickRemember) {}

    QStringList questions;
    // Whether Remember could be ticked, prompt by prompt.
    QList<bool> rememberOffered;
    // False once a prompt opened with the focus elsewhere; it was cancelled.
    bool focusInField = true;

  private:
    void type(PasswordPrompt *prompt) {
        questions.append(prompt->findChild<QLabel *>()->text());
        rememberOffered.append(prompt->cbRemember->isEnabled());
        QWidget *focus = focusOnOpening(prompt);
        if (focus != prompt->edPassword) {
            focusInField = false;
            return prompt->reject();
        }
        QTest::keyClicks(focus, m_password);
        if (m_tickRemember)
            QTest::keyClick(prompt->cbRemember, Qt::Key_Space);
        QTest::keyClick(focus, Qt::Key_Return);
    }

    QString m_password;
    bool m_tickRemember;
    AtEachPrompt m_watch{[this](PasswordPrompt *prompt) { type(prompt); }};
};
