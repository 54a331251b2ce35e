#pragma once

#include <QComboBox>

class ListGrip;

// An editable combo box whose drop-down list shows 10 rows and can be
// resized by a grip in its corner. A letter field's list also opens as soon
// as a printable character is typed, keeping the typing in the field.
class DropCombo : public QComboBox {
    Q_OBJECT
  public:
    enum class Typing { OpensList, JustTypes };

    explicit DropCombo(QWidget *parent = nullptr, Typing typing = Typing::OpensList);

    // The list shown while typing (tests look at it); none when typing just types.
    QAbstractItemView *typingPopup() const;

  protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fitTypingList();

    ListGrip *m_typingGrip = nullptr;
    bool m_passingKey = false;
};
