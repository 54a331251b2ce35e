#pragma once

#include "delivery/SeriesProduction.h"
#include "delivery/SeriesResume.h"
#include "delivery/SmtpClient.h"

#include "settings/IniStore.h"
#include "widgets/Prompts.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// What the send dialog needs from the window that opens it.
class SendSource {
  public:
    virtual QString appDir() const = 0;
    virtual QString sizeLineText() const = 0;
    // What producing a series takes, as the fields stand now.
    virtual SeriesRequest seriesRequest() const = 0;
    // Produces the series; the dialog's own steps run before packing and
    // right after the archiver has ended.
    virtual SeriesInput produceSeries(const SeriesRequest &request,
                                      const ProductionHooks &dialogSteps) = 0;

  protected:
    ~SendSource() = default;
};

// The send dialog: the relay, sender and recipient, and the progress of the
// letter under way and of the whole series.
class TfoSendDialog : public QDialog {
    Q_OBJECT
  public:
    TfoSendDialog(SendSource &source, QWidget *owner);

    // Copies sender, recipient and the size line from the source, then shows modally.
    void Open();

    QLabel *Label1 = nullptr;
    QLineEdit *edRelay = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbFrom = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lbTo = nullptr;
    QLabel *lbAttachedFiles = nullptr;
    QToolButton *SpeedButton1 = nullptr; // Send
    QToolButton *SpeedButton2 = nullptr; // Cancel / Close
    QFrame *Bevel1 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label10 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label11 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    // Shown only when the last send of this very series broke off.
    QCheckBox *cbResume = nullptr;

    SmtpClient IdSMTP1;

    // Progress state of the series under way.
    int LetterCount = 0;
    int CurrentLetter = 0;
    qint64 CurrentFileSize = 0;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void IdSMTP1Work(qint64 count);

    // The outer height, frame and caption included.
    void setOuterHeight(int height);

    void done(int result) override;

  protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void FormCreate();
    void FormClose();
    void SendCommand();
    void offerResume(const SeriesRequest &request);
    std::optional<Prompts::PasswordAnswer> askLogin(const QString &relayText);
    bool connectLoggingIn(const QString &relayText, const Prompts::PasswordAnswer &login);
    IniStore settings() const;
    void placeProgressArea();

    int m_outerHeight = 0; // the outer height last asked for
    int m_frameHeight = 0; // the frame's height it was reckoned with
    int m_offerRow = 0;    // the resume offer's row while it shows, else 0

    SendSource &m_source;
    bool m_sending = false;
    bool m_closeRequested = false;
    std::optional<ResumePoint> m_resume;
};
