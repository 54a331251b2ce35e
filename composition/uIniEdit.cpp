/*
 * Builds a fixed-size editor for one dictionary: four tool buttons above a one-column table, with
 * a DictionaryModel holding the rows. Edits in the table go straight into the model through
 * itemChanged. Add, remove and refresh change the model and then redraw the table with showRows,
 * and each button first commits a cell still being typed. Save writes the model to the settings
 * file, refills the bound combo box from what the file now holds and closes the window.
 */
#include "composition/uIniEdit.h"

#include "widgets/Artwork.h"
#include "widgets/Prompts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Sizes in pixels. The toolbar sits under the caption bar and the table fills the rest of the
// height.
constexpr int kWidth = 304;
constexpr int kHeight = 508;
constexpr int kToolbarHeight = 33;
constexpr int kRowHeight = 15;

} // namespace

TfoIniEdit::TfoIniEdit(const QString &iniPath, LetterField dictionary, QComboBox *field,
                       const QString &title, QPoint startAt)
    : m_model(iniPath, dictionary), m_field(field) {
    setFont(Artwork::arial(12));
    buildSecondaryCaptionBar(kWidth, title);

    buildToolbar();
    buildGrid();
    setGeometry(startAt.x(), startAt.y(), kWidth, kHeight);
    // The fixed size keeps the window from being resized.
    setFixedSize(kWidth, kHeight);

    // Loading comes last because showRows needs StringGrid1 to exist.
    FormCreate();
}

void TfoIniEdit::buildToolbar() {
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(u"Panel2"_s);
    toolbar->setGeometry(0, kSecondaryCaptionHeight, kWidth, kToolbarHeight);
    toolbar->setAutoFillBackground(true);

    auto makeButton = [toolbar](const QString &name, Artwork::Glyph glyph, const QString &tip,
                                int left) {
        auto *button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIcon(Artwork::icon(glyph));
        button->setIconSize(QSize(20, 20));
        // The buttons stand 28 pixels apart (left edges 4, 32, 60 and 88), each 26 wide, leaving a
        // 2-pixel gap.
        button->setGeometry(left, 4, 26, 26);
        button->setToolTip(tip);
        // Flat buttons leave the focus, and so an open cell editor, where it is.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    SpeedButt000on3 = makeButton(u"SpeedButt000on3"_s, Artwork::Glyph::Add, u"Добавить"_s, 4);
    SpeedButton6 = makeButton(u"SpeedButton6"_s, Artwork::Glyph::Delete, u"Удалить"_s, 32);
    SpeedButton7 = makeButton(u"SpeedButton7"_s, Artwork::Glyph::Refresh, u"Обновить"_s, 60);
    SpeedButton59 = makeButton(u"SpeedButton59"_s, Artwork::Glyph::Save, u"Сохранить"_s, 88);
    connect(SpeedButt000on3, &QToolButton::clicked, this, &TfoIniEdit::SpeedButt000on3Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TfoIniEdit::SpeedButton6Click);
    connect(SpeedButton7, &QToolButton::clicked, this, &TfoIniEdit::SpeedButton7Click);
    connect(SpeedButton59, &QToolButton::clicked, this, &TfoIniEdit::SpeedButton59Click);
}

void TfoIniEdit::buildGrid() {
    // The table starts with no rows; showRows sets the count from the model.
    StringGrid1 = new QTableWidget(0, 1, this);
    StringGrid1->setObjectName(u"StringGrid1"_s);
    const int top = kSecondaryCaptionHeight + kToolbarHeight;
    // The table fills the height left under the caption bar and the toolbar.
    StringGrid1->setGeometry(0, top, kWidth, kHeight - top);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The one column fills the width left beside the scroll bar, so that
    // the end of a long entry is never hidden under the bar.
    StringGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    StringGrid1->setShowGrid(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    StringGrid1->setFont(Artwork::arial(11));
    // Every committed cell edit goes straight to the model's row, which a later save writes.
    connect(StringGrid1, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { m_model.setText(item->row(), item->text()); });
}

void TfoIniEdit::Open() {
    show();
    raise();
    activateWindow();
}

void TfoIniEdit::FormCreate() {
    m_model.load();
    showRows();
}

void TfoIniEdit::SpeedButt000on3Click() {
    finishTyping();
    // A row that comes back shows the text it had before it was removed, because the model keeps
    // that text.
    m_model.add();
    showRows();
}

void TfoIniEdit::SpeedButton6Click() {
    finishTyping();
    // The model never drops below one shown row.
    m_model.removeLast();
    showRows();
}

void TfoIniEdit::SpeedButton7Click() {
    finishTyping();
    // Refresh reads the file again, discarding edits that were not saved.
    FormCreate();
}

void TfoIniEdit::SpeedButton59Click() {
    finishTyping();
    // A refused write ends the save where it happened; the editor stays open.
    Prompts::runCommand(this, [this] {
        m_model.save();
        // The field is refilled only after the save returned, so its list shows what the file
        // holds.
        refillField();
        close();
    });
}

// The table shows the model's rows with their texts.
void TfoIniEdit::showRows() {
    // Without the blocker, each text set here would fire itemChanged and write back into the
    // model.
    const QSignalBlocker quiet(StringGrid1);
    // Shrinking the count deletes the items of the rows past the end. A row added later gets a new
    // item with the model's text.
    StringGrid1->setRowCount(m_model.rowCount());
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (QTableWidgetItem *item = StringGrid1->item(row, 0))
            item->setText(m_model.text(row));
        else
            StringGrid1->setItem(row, 0, new QTableWidgetItem(m_model.text(row)));
    }
}

// Text still in a cell's editor belongs to the cell before a button acts:
// moving the current cell away and back commits it.
void TfoIniEdit::finishTyping() {
    const QModelIndex current = StringGrid1->currentIndex();
    StringGrid1->setCurrentIndex(QModelIndex());
    StringGrid1->setCurrentIndex(current);
}

void TfoIniEdit::refillField() {
    const QString typed = m_field->currentText();
    const QStringList items = m_model.stored();
    m_field->clear();
    m_field->addItems(items);
    // When the file holds no entry, the text the user typed stays; otherwise the first entry is
    // shown.
    m_field->setEditText(items.isEmpty() ? typed : items.first());
}
