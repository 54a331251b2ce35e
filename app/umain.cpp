/*
 * Builds the main window by hand in fixed steps: a caption band with window and command buttons, a
 * status strip with the language button and progress bar, the letter fields, and a splitter with
 * the file list and the letter text. resizeEvent places the three bands by pixel, while layouts
 * inside them do the rest. FormCreate then loads the settings file, fills the fields from their
 * dictionaries and applies the language. The window also minimises and restores its open secondary
 * windows with itself, and will not close while a command is busy; closing clears the work folder.
 */
#include "app/umain.h"

#include "platform/ProgramFiles.h"
#include "series/WorkDir.h"
#include "settings/DefaultSettings.h"
#include "settings/IniStore.h"
#include "settings/Languages.h"
#include "widgets/Artwork.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartWidth = 556;
constexpr int kStartHeight = 489;
constexpr int kRestoredWidth = 565;
constexpr int kRestoredHeight = 522;
constexpr int kCornerButton = 20;

// The picture stretches to whatever geometry it is given, so callers size it freely.
QLabel *stretchedPicture(const QPixmap &pixmap, QWidget *parent, const QString &name) {
    auto *picture = new QLabel(parent);
    picture->setObjectName(name);
    picture->setPixmap(pixmap);
    picture->setScaledContents(true);
    return picture;
}

// The label is sized to its text at once, so a caller that moves it only needs a point.
QLabel *fieldLabel(const QString &text, QWidget *parent, const QString &name, QPoint at) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

// The build steps run in this order for a reason: buildFilesAndText adds to the layout
// buildFieldsPanel made, and buildMenus connects to ListView1. Only after that does setGeometry
// trigger resizeEvent, which needs all three bands.
TfoMain::TfoMain(const QString &appDir, QWidget *parent)
    : TBorderlessForm(parent), AppDir(asAppDir(appDir)) {
    setObjectName(u"FoMain"_s);
    setWindowTitle(u"FoMain"_s);
    setFont(Artwork::arial(12));
    // Tooltips are windows apart, in every window of the program alike.
    QToolTip::setFont(font());
    // Read afresh at each maximise or restore, so it follows a change of the primary screen's work
    // area.
    workArea = [] { return QGuiApplication::primaryScreen()->availableGeometry(); };

    buildCaptionBand();
    buildStatusStrip();
    buildFieldsPanel();
    buildFilesAndText();
    buildMenus();
    // FormCreate comes after this, since AnchorCornerButtons places the corner buttons from the
    // window width set here.
    setGeometry(194, 115, kStartWidth, kStartHeight);

    FormCreate();
}

// Deleted explicitly here because no parent would otherwise delete them.
TfoMain::~TfoMain() {
    // Windows of their own, not children: they go with the main window.
    qDeleteAll(secondaryWindows());
}

QString TfoMain::WorkDir() const {
    return WorkDirOf(AppDir);
}

IniStore TfoMain::settings() const {
    // Each call opens the settings file anew by its path, so every read sees what earlier writes
    // left.
    return IniStore(settingsFilePath(AppDir));
}

void TfoMain::FormCreate() {
    const QString iniPath = settingsFilePath(AppDir);
    // A default file that cannot be written goes unreported: every read then
    // gives its default, and the first settings write names the problem.
    if (!QFile::exists(iniPath))
        (void)writeDefaultSettingsFile(iniPath);

    for (const LetterField field : kLetterFields)
        fillFromDictionary(field);

    // With no "default" key in the "lang" section the language becomes the word "error", which
    // showLangCaption then widens the button for.
    CurrentLang = settings().readString(u"lang"_s, u"default"_s, u"error"_s);
    showLangCaption();
    LangList = settings().readNumberedList(u"lang"_s, u"lang"_s);

    // Also places sbClose, which the base caption bar provides, at the right edge with the other
    // four.
    AnchorCornerButtons();
    WindowRestored = true;
    LoadLang();
    DBComboBoxEh1->setFocus();
}

DropCombo *TfoMain::fieldOf(LetterField field) const {
    switch (field) {
    case LetterField::To:
        return DBComboBoxEh1;
    case LetterField::Subject:
        return DBComboBoxEh2;
    case LetterField::From:
        return DBComboBoxEh3;
    }
    // Only a value outside the three enumerators could reach here.
    Q_UNREACHABLE();
}

void TfoMain::fillFromDictionary(LetterField which) {
    const DictionaryPlace place = dictionaryOf(which);
    const QStringList items = settings().readNumberedList(place.section, place.prefix);
    DropCombo *field = fieldOf(which);
    field->clear();
    field->addItems(items);
    // An empty dictionary leaves the field blank; otherwise its first entry is shown as the
    // current text.
    field->setEditText(items.isEmpty() ? QString() : items.first());
}

void TfoMain::buildCaptionBand() {
    auto *band = new QWidget(this);
    buildCaptionBar(band, 75, u"Quenfal LorVane"_s);
    // Keeps the caption text above the band's other children, such as its stretched picture.
    lbFormCaption->raise();

    sbMax = makeCaptionButton(Artwork::icon(Artwork::Glyph::Maximize), u"sbMax"_s);
    sbMini = makeCaptionButton(Artwork::icon(Artwork::Glyph::Minimize), u"sbMini"_s);
    sbInfo = makeCaptionButton(Artwork::icon(Artwork::Glyph::Info), u"sbInfo"_s);
    sbHelp = makeCaptionButton(Artwork::icon(Artwork::Glyph::Help), u"sbHelp"_s);
    connect(sbMax, &QToolButton::clicked, this, &TfoMain::sbMaxClick);
    // SpeedButton4Click is the minimise command; it also minimises the open secondary windows.
    connect(sbMini, &QToolButton::clicked, this, &TfoMain::SpeedButton4Click);
    connect(sbInfo, &QToolButton::clicked, this, &TfoMain::sbInfoClick);
    connect(sbHelp, &QToolButton::clicked, this, &TfoMain::sbHelpClick);

    // Slim padding and a 16-pixel picture leave room for "Прикрепить файлы" in 152 pixels.
    const QString bigButton =
        u"QToolButton { color: white; border: 1px solid rgba(255,255,255,90); border-radius: 3px;"
        " background: rgba(255,255,255,30); padding: 0 1px; }"
        "QToolButton:hover { background: rgba(255,255,255,60); }"
        "QToolButton:pressed { background: rgba(0,0,0,40); }"_s;
    auto makeBig = [&](const QString &name, const QString &text, Artwork::Glyph glyph,
                       QRect geometry) {
        auto *button = new QToolButton(Panel11);
        button->setObjectName(name);
        button->setText(text);
        button->setIcon(Artwork::icon(glyph));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFont(Artwork::arial(13, true));
        button->setStyleSheet(bigButton);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(geometry);
        return button;
    };
    // 9 + 152 ends at 161, and the send button starts at 164, leaving a 3-pixel gap.
    sbFiles =
        makeBig(u"sbFiles"_s, u"Add files"_s, Artwork::Glyph::AddFiles, QRect(9, 24, 152, 28));
    sbSave2 =
        makeBig(u"sbSave2"_s, u"Send messages"_s, Artwork::Glyph::Send, QRect(164, 24, 145, 28));
    connect(sbFiles, &QToolButton::clicked, this, &TfoMain::pnFilesClick);
    connect(sbSave2, &QToolButton::clicked, this, &TfoMain::sbSave2Click);
    sbSave2->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click opens the same send menu as a left click; both put it at the pointer.
    connect(sbSave2, &QWidget::customContextMenuRequested, this, &TfoMain::sbSave2Click);
}

void TfoMain::buildStatusStrip() {
    Panel13 = new QWidget(this);
    Panel13->setObjectName(u"Panel13"_s);
    auto *row = new QHBoxLayout(Panel13);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel2 = new QWidget(Panel13);
    Panel2->setObjectName(u"Panel2"_s);
    // Starts at the width of one corner button; showLangCaption widens it for a longer language
    // name, and the progress bar takes whatever is left.
    Panel2->setFixedWidth(20);
    sbLang = new QToolButton(Panel2);
    sbLang->setObjectName(u"sbLang"_s);
    sbLang->setText(u"RU"_s);
    sbLang->setAutoRaise(true);
    sbLang->setFocusPolicy(Qt::NoFocus);
    sbLang->setFont(Artwork::arial(12, true));
    sbLang->setStyleSheet(u"QToolButton { color: blue; border: none; padding: 0; }"
                          "QToolButton:hover { background: #dbe8f0; }"_s);
    sbLang->setGeometry(0, 0, 20, 20);
    connect(sbLang, &QToolButton::clicked, this, &TfoMain::sbLangClick);

    ProgressBar1 = new QProgressBar(Panel13);
    ProgressBar1->setObjectName(u"ProgressBar1"_s);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    row->addWidget(Panel2);
    row->addWidget(ProgressBar1);
}

void TfoMain::buildFieldsPanel() {
    Panel12 = new QWidget(this);
    Panel12->setObjectName(u"Panel12"_s);
    auto *column = new QVBoxLayout(Panel12);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QWidget(Panel12);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(100);
    column->addWidget(Panel1);
    Image2 = stretchedPicture(Artwork::fieldsPanel(), Panel1, u"Image2"_s);
    // 4000 pixels wide so the stretched picture covers the panel at any window width without a
    // resize handler.
    Image2->setGeometry(0, 0, 4000, 100);

    lbFrom = fieldLabel(u"From"_s, Panel1, u"lbFrom"_s, QPoint(4, 10));
    lbTO = fieldLabel(u"To"_s, Panel1, u"lbTO"_s, QPoint(4, 31));
    lbSubj = fieldLabel(u"Subj"_s, Panel1, u"lbSubj"_s, QPoint(4, 52));
    lbSize = fieldLabel(u"Size"_s, Panel1, u"lbSize"_s, QPoint(4, 74));
    lbkb = fieldLabel(u"kb"_s, Panel1, u"lbkb"_s, QPoint(108, 74));
    lbkb->setStyleSheet(u"color: navy;"_s);
    lbAttachedFiles = fieldLabel(QString(), Panel1, u"lbAttachedFiles"_s, QPoint(148, 76));
    lbAttachedFiles->setFont(Artwork::arial(12));
    lbAttachedFiles->setStyleSheet(u"color: grey;"_s);

    auto makeField = [&](const QString &name, QRect geometry,
                         DropCombo::Typing typing = DropCombo::Typing::OpensList) {
        auto *field = new DropCombo(Panel1, typing);
        field->setObjectName(name);
        field->setGeometry(geometry);
        return field;
    };
    // Each field sits on the row of its caption: From at y 8, To at 28, Subj at 50, and the part
    // size at 72 beside the "kb" label.
    DBComboBoxEh3 = makeField(u"DBComboBoxEh3"_s, QRect(36, 8, 500, 19));
    DBComboBoxEh1 = makeField(u"DBComboBoxEh1"_s, QRect(36, 28, 500, 19));
    DBComboBoxEh2 = makeField(u"DBComboBoxEh2"_s, QRect(36, 50, 500, 19));
    DBComboBoxEh4 =
        makeField(u"DBComboBoxEh4"_s, QRect(36, 72, 69, 19), DropCombo::Typing::JustTypes);
    // The empty last choice lets the list offer a blank part size.
    DBComboBoxEh4->addItems({u"100"_s, u"500"_s, u"1000"_s, u"2000"_s, QString()});
    DBComboBoxEh4->setEditText(u"1000"_s);

    auto makeDicButton = [&](const QString &name, QPoint at) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIcon(Artwork::icon(Artwork::Glyph::Dictionary));
        button->setIconSize(QSize(18, 18));
        button->setGeometry(at.x(), at.y(), 20, 20);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    sbDicFrom = makeDicButton(u"sbDicFrom"_s, QPoint(534, 8));
    sbDicTo = makeDicButton(u"sbDicTo"_s, QPoint(534, 28));
    sbDicSubj = makeDicButton(u"sbDicSubj"_s, QPoint(534, 48));
    connect(sbDicFrom, &QToolButton::clicked, this, &TfoMain::sbDicFromClick);
    connect(sbDicTo, &QToolButton::clicked, this, &TfoMain::sbDicToClick);
    connect(sbDicSubj, &QToolButton::clicked, this, &TfoMain::sbDicSubjClick);
}

void TfoMain::buildFilesAndText() {
    Panel3 = new QWidget(Panel12);
    Panel3->setObjectName(u"Panel3"_s);
    // The cast relies on buildFieldsPanel having given Panel12 a vertical layout; stretch 1 gives
    // this panel all the height left under the 100-pixel fields panel.
    static_cast<QVBoxLayout *>(Panel12->layout())->addWidget(Panel3, 1);
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(0, 0, 0, 0);

    Splitter1 = new QSplitter(Qt::Horizontal, Panel3);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setHandleWidth(5);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStyleSheet(
        u"QSplitter::handle { background: #9fb3a8; border-left: 1px solid #d5e0da;"
        " border-right: 1px solid #6f8378; }"_s);
    row->addWidget(Splitter1);

    auto makeHeader = [&](QWidget *column, const QString &panelName, const QString &pictureName,
                          const QString &labelName, const QString &caption) {
        // The header is itself a label with the caption, and the picture and a bold label are laid
        // over it.
        auto *panel = new QLabel(caption, column);
        panel->setObjectName(panelName);
        panel->setFixedHeight(17);
        auto *picture = stretchedPicture(Artwork::header(), panel, pictureName);
        picture->setGeometry(0, 0, 4000, 17);
        auto *label = fieldLabel(caption, panel, labelName, QPoint(4, 1));
        label->setFont(Artwork::arial(12, true));
        label->setStyleSheet(u"color: #1f4e79; background: transparent;"_s);
        return std::tuple{panel, picture, label};
    };

    Panel6 = new QWidget(Splitter1);
    Panel6->setObjectName(u"Panel6"_s);
    auto *files = new QVBoxLayout(Panel6);
    files->setContentsMargins(0, 0, 0, 0);
    files->setSpacing(0);
    std::tie(pnFiles, Image5, lbFiles) =
        makeHeader(Panel6, u"pnFiles"_s, u"Image5"_s, u"lbFiles"_s, u"Files"_s);
    Image5->setToolTip(u"Click for add files"_s);
    lbFiles->setToolTip(u"Click for add files"_s);
    for (QWidget *w : {static_cast<QWidget *>(pnFiles), static_cast<QWidget *>(Image5),
                       static_cast<QWidget *>(lbFiles)}) {
        w->setCursor(Qt::PointingHandCursor);
        // Clicks on the panel, its picture or its label all end in pnFilesClick through
        // eventFilter, whichever one the pointer is over.
        w->installEventFilter(this);
    }
    ListView1 = new QListWidget(Panel6);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setFont(Artwork::arial(12));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Names in the list are edited only by the edit key or a click on an item already selected,
    // not by a double click.
    ListView1->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->installEventFilter(this);
    files->addWidget(pnFiles);
    files->addWidget(ListView1, 1);

    Panel4 = new QWidget(Splitter1);
    Panel4->setObjectName(u"Panel4"_s);
    auto *text = new QVBoxLayout(Panel4);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    std::tie(pnText, Image4, lbText) =
        makeHeader(Panel4, u"pnText"_s, u"Image4"_s, u"lbText"_s, u"Text"_s);
    Memo1 = new QPlainTextEdit(Panel4);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setFrameShape(QFrame::NoFrame);
    QFont courier(u"Courier New"_s);
    courier.setPixelSize(13);
    Memo1->setFont(courier);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab goes on to the file list, as it does from every other field.
    Memo1->setTabChangesFocus(true);
    // One empty line, ended, with the caret on it: typed text keeps its line break.
    Memo1->setPlainText(u"\n"_s);
    Memo1->moveCursor(QTextCursor::Start);
    text->addWidget(pnText);
    text->addWidget(Memo1, 1);

    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // Only the text side grows when the window widens; at the start width the list gets 117 pixels
    // and the text 556 - 117 - 5 = 434, after the 5-pixel handle.
    Splitter1->setSizes({117, kStartWidth - 117 - 5});

    // Tab walks To, Subj, From, part size, the text and then the file list, not the order in which
    // the fields are drawn.
    setTabOrder(DBComboBoxEh1, DBComboBoxEh2);
    setTabOrder(DBComboBoxEh2, DBComboBoxEh3);
    setTabOrder(DBComboBoxEh3, DBComboBoxEh4);
    setTabOrder(DBComboBoxEh4, Memo1);
    setTabOrder(Memo1, ListView1);
}

void TfoMain::buildMenus() {
    // Menus are windows of their own and take the window's face by hand.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    PopupMenu1->setFont(font());
    Deleteselected1 = PopupMenu1->addAction(u"Delete selected"_s);
    Deleteselected1->setObjectName(u"Deleteselected1"_s);
    Deleteall1 = PopupMenu1->addAction(u"Delete all"_s);
    Deleteall1->setObjectName(u"Deleteall1"_s);
    connect(Deleteselected1, &QAction::triggered, this, &TfoMain::Deleteselected1Click);
    connect(Deleteall1, &QAction::triggered, this, &TfoMain::Deleteall1Click);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The list reports the point in its viewport's coordinates, so it is mapped from the
        // viewport to place the menu under the pointer.
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
    });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(u"PopupMenu2"_s);
    PopupMenu2->setFont(font());
    Sendbydefaultemailclient1 = PopupMenu2->addAction(u"Send by default email client"_s);
    Sendbydefaultemailclient1->setObjectName(u"Sendbydefaultemailclient1"_s);
    SendbyLorvane1 = PopupMenu2->addAction(u"Send by Lorvane"_s);
    SendbyLorvane1->setObjectName(u"SendbyLorvane1"_s);
    connect(Sendbydefaultemailclient1, &QAction::triggered, this,
            &TfoMain::Sendbydefaultemailclient1Click);
    connect(SendbyLorvane1, &QAction::triggered, this, &TfoMain::SendbyLorvane1Click);
}

void TfoMain::resizeEvent(QResizeEvent *event) {
    TBorderlessForm::resizeEvent(event);
    const int w = width();
    const int h = height();
    Panel11->setGeometry(0, 0, w, 75);
    Image3->setGeometry(0, 0, w, 75);
    Panel13->setGeometry(0, h - 20, w, 20);
    // The caption band takes 75 pixels at the top and the strip 20 at the bottom; at height 489
    // the fields panel runs from 75 to 469 and the strip from 469. The clamp keeps the height from
    // going below zero in a window under 95 pixels.
    Panel12->setGeometry(0, 75, w, qMax(0, h - 95));
}

void TfoMain::AnchorCornerButtons() {
    const int w = width();
    const QList<QToolButton *> fromRight = {sbClose, sbMax, sbMini, sbInfo, sbHelp};
    // Right to left, 20 pixels each: in a 556-pixel window sbClose goes to x 536, sbMax to 516,
    // sbMini to 496, sbInfo to 476 and sbHelp to 456.
    for (int i = 0; i < fromRight.size(); ++i)
        fromRight[i]->move(w - (i + 1) * kCornerButton, 0);
}

void TfoMain::sbMaxClick() {
    WindowRestored = !WindowRestored;
    const QRect area = workArea();
    if (!WindowRestored) {
        setGeometry(area);
    } else {
        // Centred on the work area's size, counted from the screen's corner.
        setGeometry((area.width() - kRestoredWidth) / 2, (area.height() - kRestoredHeight) / 2,
                    kRestoredWidth, kRestoredHeight);
    }
    // The width has just changed, so the corner buttons are placed again from the new right edge.
    AnchorCornerButtons();
}

void TfoMain::SpeedButton4Click() {
    // The whole program leaves the screen: the open secondary windows go with
    // the main window, and come back with it (changeEvent).
    m_minimizedWith.clear();
    for (QWidget *window : secondaryWindows()) {
        if (window->isVisible() && !window->isMinimized()) {
            window->showMinimized();
            m_minimizedWith.append(window);
        }
    }
    showMinimized();
}

void TfoMain::changeEvent(QEvent *event) {
    TBorderlessForm::changeEvent(event);
    // Any state change that leaves the main window not minimised restores the recorded windows;
    // the list is then emptied, so later changes restore nothing.
    if (event->type() != QEvent::WindowStateChange || isMinimized())
        return;
    for (QWidget *window : std::as_const(m_minimizedWith))
        window->showNormal();
    m_minimizedWith.clear();
}

// The language button shows its whole caption, widening for a long one such
// as "error" when the settings name no language.
void TfoMain::showLangCaption() {
    sbLang->setText(CurrentLang);
    // At least one corner button wide, or the text width plus 2 pixels when that is wider.
    const int width = qMax(kCornerButton, sbLang->fontMetrics().horizontalAdvance(CurrentLang) + 2);
    Panel2->setFixedWidth(width);
    sbLang->setGeometry(0, 0, width, 20);
}

void TfoMain::sbSave2Click() {
    PopupMenu2->popup(QCursor::pos());
}

void TfoMain::Sendbydefaultemailclient1Click() {
    sbSaveClick();
}

void TfoMain::sbLangClick() {
    const QString next = nextLanguage(LangList, CurrentLang);
    // With no next language, nothing changes: no caption, texts or settings.
    if (next.isEmpty())
        return;
    CurrentLang = next;
    showLangCaption();
    LoadLang();
    // The new texts show at once; the setting is written and the size line recounted inside
    // runCommand.
    Prompts::runCommand(this, [&] {
        settings().writeString(u"lang"_s, u"default"_s, next);
        Refreshfilesize();
    });
}

void TfoMain::closeEvent(QCloseEvent *event) {
    // A command that waits for the archiver cannot be left half done.
    if (m_busy) {
        // Ignored, the window stays open and the work folder is kept.
        event->ignore();
        return;
    }
    FormClose();
    TBorderlessForm::closeEvent(event);
}

void TfoMain::FormClose() {
    ClearWorkDir(AppDir);
}

bool TfoMain::eventFilter(QObject *watched, QEvent *event) {
    const bool header = watched == pnFiles || watched == Image5 || watched == lbFiles;
    if (header && event->type() == QEvent::MouseButtonRelease) {
        pnFilesClick();
        // The release is consumed, so the header does not handle it as well.
        return true;
    }
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        // Sends only the key code, and the list still gets the key, so its own keyboard handling
        // goes on unchanged.
        ListView1KeyDown(static_cast<QKeyEvent *>(event)->key());
        return false; // the key goes on to the list
    }
    return TBorderlessForm::eventFilter(watched, event);
}
