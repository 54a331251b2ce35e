/*
 * TBorderlessForm is a frameless window that draws its own caption bar: a host panel holding the
 * stretched caption pixmap, the title label and a close button. Mouse events on the pixmap and the
 * title reach eventFilter, which hands them to per-widget handlers. Those share startDrag, dragTo
 * and endDrag, which keep the grab point in GrabX and GrabY and the pressed widget in
 * m_dragHandle. buildSecondaryCaptionBar sizes the bar to a given width and adds the Outline.
 */
#include "widgets/uBorderless.h"

#include "widgets/Artwork.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A one-pixel line round a frameless window, drawn over everything in it,
// so that the window stands out from a light one behind it.
class Outline : public QWidget {
  public:
    explicit Outline(QWidget *window) : QWidget(window) {
        setObjectName(u"Outline"_s);
        // It covers the whole window, so it must let clicks through to the widgets beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // On every resize or show of the window it covers the window again and rises above any
            // children added since.
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(Artwork::outline());
        // With a one-pixel pen, drawRect reaches one pixel past the rectangle's width, so the
        // rectangle is shrunk by one. On a 200-by-100 window the lines fall on columns 0 and 199
        // and rows 0 and 99.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

TBorderlessForm::TBorderlessForm(QWidget *parent) : QWidget(parent) {
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void TBorderlessForm::buildCaptionBar(QWidget *host, int height, const QString &title) {
    // The host becomes Panel11; placing it is the caller's job, as buildSecondaryCaptionBar does.
    Panel11 = host;
    Panel11->setObjectName(u"Panel11"_s);
    Panel11->setFixedHeight(height);

    Image3 = new QLabel(Panel11);
    Image3->setObjectName(u"Image3"_s);
    Image3->setPixmap(Artwork::captionBar());
    Image3->setScaledContents(true);

    lbFormCaption = new QLabel(title, Panel11);
    lbFormCaption->setObjectName(u"lbFormCaption"_s);
    lbFormCaption->setFont(Artwork::arial(13, true));
    lbFormCaption->setStyleSheet(u"color: white; background: transparent;"_s);
    lbFormCaption->move(4, 2);
    lbFormCaption->adjustSize();

    sbClose = makeCaptionButton(Artwork::icon(Artwork::Glyph::Close), u"sbClose"_s);
    connect(sbClose, &QToolButton::clicked, this, &TBorderlessForm::sbCloseClick);

    // The close button gets no filter, so its clicks are not taken for drags.
    Image3->installEventFilter(this);
    lbFormCaption->installEventFilter(this);
}

void TBorderlessForm::buildSecondaryCaptionBar(int width, const QString &title) {
    // An ordinary window of the program, not kept above the main window: a
    // click on the main window brings that to the front. It leaves the screen
    // and comes back with the main window, which minimises it along, and an
    // open one does not keep the program running once the main window closes.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(title);
    buildCaptionBar(new QWidget(this), kSecondaryCaptionHeight, title);
    Panel11->setGeometry(0, 0, width, kSecondaryCaptionHeight);
    Image3->setGeometry(0, 0, width, kSecondaryCaptionHeight);
    // The 20-pixel button ends 2 pixels from the right edge and sits one pixel above the top: a
    // 300-wide window puts it at x 278.
    sbClose->move(width - 22, -1);
    sbClose->setToolTip(u"Close"_s);
    new Outline(this);
}

QToolButton *TBorderlessForm::makeCaptionButton(const QIcon &icon, const QString &objectName) {
    auto *button = new QToolButton(Panel11);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(20, 20);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"
                          "QToolButton:hover { background: rgba(255,255,255,50); }"
                          "QToolButton:pressed { background: rgba(0,0,0,40); }"_s);
    return button;
}

bool TBorderlessForm::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (watched == Image3) {
        if (type == QEvent::MouseButtonPress)
            Image3MouseDown(mouse);
        else if (type == QEvent::MouseButtonRelease)
            Image3MouseUp(mouse);
        else
            Image3MouseMove(mouse);
        // Returning true keeps the label from handling the mouse event itself.
        return true;
    }
    if (watched == lbFormCaption) {
        if (type == QEvent::MouseButtonPress)
            lbFormCaptionMouseDown(mouse);
        else if (type == QEvent::MouseButtonRelease)
            lbFormCaptionMouseUp(mouse);
        else
            captionLabelMoved(mouse);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TBorderlessForm::Image3MouseDown(QMouseEvent *event) {
    startDrag(Image3, event);
}
void TBorderlessForm::Image3MouseUp(QMouseEvent *) {
    endDrag(Image3);
}
void TBorderlessForm::Image3MouseMove(QMouseEvent *event) {
    dragTo(Image3, event);
}
void TBorderlessForm::lbFormCaptionMouseDown(QMouseEvent *event) {
    startDrag(lbFormCaption, event);
}
void TBorderlessForm::lbFormCaptionMouseUp(QMouseEvent *) {
    endDrag(lbFormCaption);
}
void TBorderlessForm::lbFormCaptionMouseMove(QMouseEvent *event) {
    dragTo(lbFormCaption, event);
}

void TBorderlessForm::sbCloseClick() {
    close();
}

void TBorderlessForm::startDrag(QWidget *handle, QMouseEvent *event) {
    // The position is in the handle's coordinates, so dragTo can compare each move with this grab
    // point.
    const QPoint at = event->position().toPoint();
    GrabX = at.x();
    GrabY = at.y();
    m_dragHandle = handle;
}

void TBorderlessForm::dragTo(QWidget *handle, QMouseEvent *event) {
    // A move over any widget but the one that started the drag, or with no drag under way, does
    // nothing.
    if (m_dragHandle != handle)
        return;
    // A release that never reached the handle (another window took the
    // pointer) leaves no button held: the drag is over.
    if (event->buttons() == Qt::NoButton) {
        m_dragHandle = nullptr;
        return;
    }
    const QPoint at = event->position().toPoint();
    // The window moves by the pointer's shift from the grab point, which puts that point back
    // under the pointer. Grabbed at (30, 10) with the pointer now at (35, 8), the window moves 5
    // right and 2 up.
    move(x() + at.x() - GrabX, y() + at.y() - GrabY);
}

void TBorderlessForm::endDrag(QWidget *handle) {
    // Only the handle that started the drag can end it.
    if (m_dragHandle == handle)
        m_dragHandle = nullptr;
}
