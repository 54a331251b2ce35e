#pragma once

#include <QComboBox>

// An editable combo box whose drop-down list opens as soon as a printable
// character is typed, keeps the typing in the field, shows 10 rows and can
// be resized by its corner grip.
class DropCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit DropCombo(QWidget *parent = nullptr);

    // The list shown while typing (tests look at it).
    QWidget *typingPopup() const;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
