#include "widgets/ListGrip.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSizeGrip>

ListGrip::ListGrip(QAbstractScrollArea *list) : QWidget(list), m_list(list) {
    setObjectName(QStringLiteral("ListGrip"));
    setCursor(Qt::SizeFDiagCursor);
    const int side = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    setFixedSize(side, side);
    // Room at the foot of the vertical scroll bar, where the grip lies over
    // the corner instead of over the bar's arrow.
    auto *room = new QWidget;
    room->setFixedHeight(side);
    list->addScrollBarWidget(room, Qt::AlignBottom);
    list->installEventFilter(this);
    placeInCorner();
}

bool ListGrip::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeInCorner();
    return QWidget::eventFilter(watched, event);
}

void ListGrip::placeInCorner() {
    const int frame = m_list->frameWidth();
    move(m_list->width() - frame - width(), m_list->height() - frame - height());
    raise();
}

void ListGrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QStyleOptionSizeGrip option;
    option.initFrom(this);
    option.corner = Qt::BottomRightCorner;
    style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
}

void ListGrip::mousePressEvent(QMouseEvent *event) {
    m_pressedAt = event->globalPosition().toPoint();
    m_sizeAtPress = window()->size();
    event->accept();
}

void ListGrip::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->globalPosition().toPoint() - m_pressedAt;
    const QSize smallest(3 * width(), 2 * height());
    // A fixed size, since each opening places the list anew at the size it
    // reckons itself: held to this one, the list keeps the user's size.
    window()->setFixedSize((m_sizeAtPress + QSize(moved.x(), moved.y())).expandedTo(smallest));
    m_userSized = true;
}

void ListGrip::mouseReleaseEvent(QMouseEvent *event) {
    // Passed on, the release would reach the list's window, which closes on it.
    event->accept();
}
