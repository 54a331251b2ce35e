#pragma once

#include "composition/Dictionaries.h"
#include "delivery/uSendDialog.h"
#include "widgets/uBorderless.h"

#include <QRect>
#include <QStringList>
#include <functional>

class DropCombo;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class QToolButton;
class IniStore;
class Tfoabout;
class TfoIniEdit;

// The main window: the letter fields, the text, the file list and the commands.
class TfoMain : public TBorderlessForm {
    Q_OBJECT
  public:
    // appDir: the program folder, ending in '/'.
    explicit TfoMain(const QString &appDir, QWidget *parent = nullptr);
    ~TfoMain() override;

    // The program folder, always ending in the separator; never changes.
    const QString AppDir;
    QString WorkDir() const;
    IniStore settings() const;

    bool WindowRestored = true;
    QString CurrentLang;
    QStringList LangList;

    // The program-wide texts of the current language.
    QString ErrMsg_IncorrectEmailTO;
    QString ErrMsg_IncorrectEmailFrom;
    QString Msg_JobDone;
    QString MsgLet_FileList;
    QString MsgLet_FinalMsg;
    // Leads the attachment-size line ("lbAttachedFiles.hint").
    QString lbAttachedFilesHint;

    // The screen's work area; a test may stand in another.
    std::function<QRect()> workArea;

    // Caption band.
    QToolButton *sbMax = nullptr;
    QToolButton *sbMini = nullptr;
    QToolButton *sbInfo = nullptr;
    QToolButton *sbHelp = nullptr;
    QToolButton *sbFiles = nullptr;
    QToolButton *sbSave2 = nullptr;
    // Status strip.
    QWidget *Panel13 = nullptr;
    QWidget *Panel2 = nullptr;
    QToolButton *sbLang = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Letter fields.
    QWidget *Panel12 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *lbFrom = nullptr;
    QLabel *lbTO = nullptr;
    QLabel *lbSubj = nullptr;
    QLabel *lbSize = nullptr;
    QLabel *lbkb = nullptr;
    QLabel *lbAttachedFiles = nullptr;
    DropCombo *DBComboBoxEh1 = nullptr; // To
    DropCombo *DBComboBoxEh2 = nullptr; // Subj
    DropCombo *DBComboBoxEh3 = nullptr; // From
    DropCombo *DBComboBoxEh4 = nullptr; // part size
    QToolButton *sbDicFrom = nullptr;
    QToolButton *sbDicTo = nullptr;
    QToolButton *sbDicSubj = nullptr;
    // Files and text.
    QWidget *Panel3 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel6 = nullptr;
    QLabel *pnFiles = nullptr;
    QLabel *Image5 = nullptr;
    QLabel *lbFiles = nullptr;
    QListWidget *ListView1 = nullptr;
    QWidget *Panel4 = nullptr;
    QLabel *pnText = nullptr;
    QLabel *Image4 = nullptr;
    QLabel *lbText = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    // Menus.
    QMenu *PopupMenu1 = nullptr;
    QAction *Deleteselected1 = nullptr;
    QAction *Deleteall1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Sendbydefaultemailclient1 = nullptr;
    QAction *SendbyLorvane1 = nullptr;

    // Windows opened from here; created at first use.
    Tfoabout *foAbout = nullptr;
    TfoIniEdit *foIniEditFrom = nullptr;
    TfoIniEdit *foIniEditTo = nullptr;
    TfoIniEdit *foIniEditSubj = nullptr;
    TfoSendDialog *foSendDialog = nullptr;

    // Commands.
    void sbMaxClick();
    void SpeedButton4Click();
    void sbInfoClick();
    void sbHelpClick();
    void pnFilesClick();
    void ListView1KeyDown(int key);
    void Deleteselected1Click();
    void Deleteall1Click();
    void sbDicFromClick();
    void sbDicToClick();
    void sbDicSubjClick();
    void sbSave2Click();
    void Sendbydefaultemailclient1Click();
    void SendbyLorvane1Click();
    void sbLangClick();

    // Routines other windows use.
    void LoadLang();
    void Refreshfilesize();
    QString CheckInput();
    void sbSaveClick();

    // The field of each dictionary.
    DropCombo *fieldOf(LetterField field) const;

    // What producing a series takes, as the fields stand now.
    SeriesRequest seriesRequest() const;
    // Produces the series with the packing window and the letter text shown;
    // the caller's steps run before packing and right after the archiver has ended.
    SeriesInput produceSeries(const SeriesRequest &request, const ProductionHooks &callerSteps);
    // The memo's lines as it shows them, wrapped rows included.
    QStringList memoDisplayedLines() const;
    // The full paths and captions of the listed files, in list order.
    QStringList attachmentPaths() const;
    QStringList attachmentCaptions() const;
    // Appends the files at the end of the list, as the file dialog does.
    void addAttachments(const QStringList &paths);

  protected:
    void captionLabelMoved(QMouseEvent *event) override { Label3MouseMove(event); }
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void Label3MouseMove(QMouseEvent *event) { lbFormCaptionMouseMove(event); }
    void FormCreate();
    void FormClose();
    void buildCaptionBand();
    void buildStatusStrip();
    void buildFieldsPanel();
    void buildFilesAndText();
    void buildMenus();
    void AnchorCornerButtons();
    void showLangCaption();
    // About and the dictionary editors, those created so far.
    QList<QWidget *> secondaryWindows() const;
    QList<FieldInput> letterFields() const;
    void fillFromDictionary(LetterField field);
    void HandOffSeries(const SeriesInput &input);
    // Names the file or folder the system found no program for, to open by hand.
    void tellNoProgramFor(const QString &path);
    void keepRecorded(LetterField field, const QString &text);

    QString m_lastDialogDir;
    // The secondary windows minimised with the main window, to restore with it.
    QList<QWidget *> m_minimizedWith;
    bool m_busy = false;
};
