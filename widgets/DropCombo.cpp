#include "widgets/DropCombo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSizeGrip>

DropCombo::DropCombo(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(10);

    auto *completer = new QCompleter(model(), this);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(10);
    setCompleter(completer);

    auto *grip = new QSizeGrip(completer->popup());
    completer->popup()->installEventFilter(this);
    grip->resize(grip->sizeHint());
    lineEdit()->installEventFilter(this);
}

QWidget *DropCombo::typingPopup() const {
    return completer()->popup();
}

bool DropCombo::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable && count() > 0 && !completer()->popup()->isVisible()) {
            // Let the character land in the field first, then open the list.
            lineEdit()->event(event);
            completer()->complete();
            return true;
        }
    }
    if (watched == completer()->popup() && event->type() == QEvent::Resize) {
        // Keep the grip in the list's bottom-right corner.
        auto *popup = completer()->popup();
        if (auto *grip = popup->findChild<QSizeGrip *>())
            grip->move(popup->width() - grip->width(), popup->height() - grip->height());
    }
    return QComboBox::eventFilter(watched, event);
}
