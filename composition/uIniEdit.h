#pragma once

#include "composition/DictionaryModel.h"
#include "widgets/uBorderless.h"

class QComboBox;
class QTableWidget;
class QToolButton;

// A dictionary editor: one dictionary of the settings file as a one-column
// table that can be edited in place, grown, shrunk, re-read and saved back.
// The sender, recipient and subject editors differ only in what they pass in.
class TfoIniEdit : public TBorderlessForm {
    Q_OBJECT
  public:
    // field shows the dictionary's list.
    TfoIniEdit(const QString &iniPath, LetterField dictionary, QComboBox *field,
               const QString &title, QPoint startAt);

    QToolButton *SpeedButt000on3 = nullptr; // add
    QToolButton *SpeedButton6 = nullptr;    // delete
    QToolButton *SpeedButton7 = nullptr;    // refresh
    QToolButton *SpeedButton59 = nullptr;   // save
    QTableWidget *StringGrid1 = nullptr;

    // Rows 0 to EntryCount() - 1 are the dictionary as it will be saved.
    int EntryCount() const { return m_model.entryCount(); }

    // Shows the editor where it was left, in front of the other windows.
    void Open();

    void FormCreate();
    void SpeedButt000on3Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton59Click();

  private:
    void buildToolbar();
    void buildGrid();
    void showRows();
    void finishTyping();
    void refillField();

    DictionaryModel m_model;
    QComboBox *m_field;
};
