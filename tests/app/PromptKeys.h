#pragma once

// Drives the real password prompt from the keyboard once it opens.

#include "widgets/PasswordPrompt.h"

#include <QApplication>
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
