#include "widgets/DropCombo.h"

#include "widgets/ListGrip.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kVisibleRows = 10;

bool isPrintable(const QKeyEvent &key) {
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

DropCombo::DropCombo(QWidget *parent, Typing typing) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kVisibleRows);
    new ListGrip(view());

    if (typing == Typing::JustTypes) {
        // Typed text stays as typed: no list, and no completion either.
        setCompleter(nullptr);
        return;
    }
    auto *completer = new QCompleter(model(), this);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setMaxVisibleItems(kVisibleRows);
    setCompleter(completer);
    // A list of its own, a window apart: it takes the field's face by hand.
    completer->popup()->setFont(font());
    m_typingGrip = new ListGrip(completer->popup());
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

// Whole rows, up to 10, unless the user has given the list a size of his own.
void DropCombo::fitTypingList() {
    QAbstractItemView *list = typingPopup();
    if (m_typingGrip->userSized() || count() == 0)
        return;
    const int rows = qMin(kVisibleRows, count());
    list->setFixedHeight(rows * list->sizeHintForRow(0) + 2 * list->frameWidth());
}

bool DropCombo::eventFilter(QObject *watched, QEvent *event) {
    if (watched != lineEdit() || event->type() != QEvent::KeyPress || m_passingKey ||
        typingPopup()->isVisible())
        return QComboBox::eventFilter(watched, event);

    // The key takes its ordinary way (the field, then the box for a key the
    // field leaves). Any edit of the field would open the list; only a
    // printable character may, so for other keys the list stays off screen.
    QAbstractItemView *list = typingPopup();
    const bool opens = isPrintable(*static_cast<QKeyEvent *>(event)) && count() > 0;
    if (opens)
        fitTypingList();
    m_passingKey = true;
    list->setAttribute(Qt::WA_DontShowOnScreen, !opens);
    QCoreApplication::sendEvent(lineEdit(), event);
    list->setAttribute(Qt::WA_DontShowOnScreen, false);
    m_passingKey = false;
    if (opens)
        completer()->complete();
    else
        list->hide();
    return true;
}
