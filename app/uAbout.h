#pragma once

#include "widgets/uBorderless.h"

class QFrame;
class QLabel;
class TfoMain;

// The About window: the product's name and version and its web, mail and
// help links, each handed to the system shell.
class Tfoabout : public TBorderlessForm {
    Q_OBJECT
  public:
    explicit Tfoabout(TfoMain *main);

    QWidget *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label18 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QFrame *Bevel1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label19 = nullptr;

    // Shows the window centred on the screen when it was hidden, and in front.
    void Open();

    void FormCreate();
    void Label3MouseEnter(QLabel *label);
    void Label3MouseLeave(QLabel *label);
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label19Click();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLabel *makeLabel(const QString &name, const QString &text, QPoint at, const QString &color,
                      int pixels, bool bold = false);
    QLabel *makeLink(const QString &name, const QString &text, QPoint at);
    QFrame *makeBevel(const QString &name, QPoint at);
    void centreOnScreen();

    TfoMain *m_main;
};
