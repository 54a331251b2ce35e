#pragma once

#include "app/uBorderless.h"

#include <QHash>

class QComboBox;
class QTableWidget;
class QToolButton;
class TfoMain;

// A dictionary editor: one dictionary of the settings file as a one-column
// table that can be edited in place, grown, shrunk, re-read and saved back.
// The sender, recipient and subject editors differ only in what they pass in.
class TfoIniEdit : public TBorderlessForm {
    Q_OBJECT
public:
    // readSection and writeSection name the same section; they may differ in case.
    TfoIniEdit(TfoMain *main, const QString &readSection, const QString &writeSection,
               const QString &prefix, QComboBox *field, const QString &title, QPoint startAt);

    QToolButton *SpeedButt000on3 = nullptr; // add
    QToolButton *SpeedButton6 = nullptr;    // delete
    QToolButton *SpeedButton7 = nullptr;    // refresh
    QToolButton *SpeedButton59 = nullptr;   // save
    QTableWidget *StringGrid1 = nullptr;

    // Rows 0 to EntryCount - 1 are the dictionary as it will be saved.
    int EntryCount = 0;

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
    void showRows(int count);
    QString cellText(int row) const;
    void setCellText(int row, const QString &text);
    void finishTyping();
    void refillField();

    TfoMain *m_main;
    const QString m_readSection;
    const QString m_writeSection;
    const QString m_prefix;
    QComboBox *m_field;
    // The last text of each row that is no longer shown; it comes back with the row.
    QHash<int, QString> m_hiddenRowTexts;
};
