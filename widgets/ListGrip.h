#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QAbstractScrollArea;

// A size grip in a drop-down list's bottom-right corner, below its scroll bar
// when it has one. Dragging it resizes the list's window down and right, its
// top-left corner staying where it is, wherever the list opened. The size the
// user gave is kept for every later opening of that list.
class ListGrip : public QWidget {
    Q_OBJECT
  public:
    explicit ListGrip(QAbstractScrollArea *list);

    // True once the user has sized the list by hand.
    bool userSized() const { return m_userSized; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void placeInCorner();

    QAbstractScrollArea *m_list;
    QPoint m_pressedAt;
    QSize m_sizeAtPress;
    bool m_userSized = false;
};
