#pragma once

#include <QWidget>

class QLabel;
class QMouseEvent;
class QToolButton;

// The caption bar of the About window and the dictionary editors.
inline constexpr int kSecondaryCaptionHeight = 19;

// A window without system frame that draws its own caption bar: a stretched
// picture with a bold title and a close button. The picture and the title are
// drag handles; each handle starts and ends only its own drag.
class TBorderlessForm : public QWidget {
    Q_OBJECT
  public:
    explicit TBorderlessForm(QWidget *parent = nullptr);

    QWidget *Panel11 = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *lbFormCaption = nullptr;
    QToolButton *sbClose = nullptr;

    int GrabX = 0;
    int GrabY = 0;

    void Image3MouseDown(QMouseEvent *event);
    void Image3MouseUp(QMouseEvent *event);
    void Image3MouseMove(QMouseEvent *event);
    void lbFormCaptionMouseDown(QMouseEvent *event);
    void lbFormCaptionMouseUp(QMouseEvent *event);
    void lbFormCaptionMouseMove(QMouseEvent *event);
    void sbCloseClick();

  protected:
    // Builds the caption band inside host: picture, title at 4, 2, close button.
    void buildCaptionBar(QWidget *host, int height, const QString &title);
    // A secondary window's own frame: a window of its own beside the main
    // window, with a caption bar across width and the close button at its end.
    void buildSecondaryCaptionBar(int width, const QString &title);
    // A flat 20 x 20 picture button on the caption band.
    QToolButton *makeCaptionButton(const QIcon &icon, const QString &objectName);
    // The title label's move handler; the main window names it differently.
    virtual void captionLabelMoved(QMouseEvent *event) { lbFormCaptionMouseMove(event); }

    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void startDrag(QWidget *handle, QMouseEvent *event);
    void dragTo(QWidget *handle, QMouseEvent *event);
    void endDrag(QWidget *handle);

    QWidget *m_dragHandle = nullptr;
};
