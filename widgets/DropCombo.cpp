#include "widgets/DropCombo.h"

#include "widgets/ListGrip.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

DropCombo::DropCombo(QWidget *parent, Typing typing) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);
    new ListGrip(view());

    if (typing == Typing::JustTypes) {
        // Typed text stays as typed: no list, and no completion either.
        setCompleter(nullptr);
        return;
    }
    auto *completer = new QCompleter(model(), this);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(10);
    setCompleter(completer);
    // A list of its own, a window apart: it takes the field's face by hand.
    completer->popup()->setFont(font());
    new ListGrip(completer->popup());
    lineEdit()->installEventFilter(this);
}

QAbstractItemView *DropCombo::typingPopup() const {
    return completer() ? completer()->popup() : nullptr;
}

void DropCombo::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange && typingPopup())
        typingPopup()->setFont(font());
    QComboBox::changeEvent(event);
}

bool DropCombo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable && count() > 0 && !typingPopup()->isVisible()) {
            // Let the character land in the field first, then open the list.
            lineEdit()->event(event);
            completer()->complete();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}
