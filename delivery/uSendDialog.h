#pragma once

#include "delivery/SendCommand.h"
#include "delivery/SmtpClient.h"

#include "settings/IniStore.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

// What the opening window hands the send dialog each time it opens it.
struct SendRequest {
    // What producing a series takes, as the fields stand.
    SeriesRequest series;
    QString sizeLine;
    SeriesProducer produce;
};

// The send dialog: the relay, sender and recipient, and the progress of the
// letter under way and of the whole series.
class TfoSendDialog : public QDialog {
    Q_OBJECT
  public:
    // appDir: the program folder, whose settings file keeps the relay.
    TfoSendDialog(const QString &appDir, QWidget *owner);

    // Copies sender, recipient and the size line from the request, then shows modally.
    void Open(const SendRequest &request);

    QLabel *Label1 = nullptr;
    QLineEdit *edRelay = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lbFrom = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lbTo = nullptr;
    QLabel *lbAttachedFiles = nullptr;
    // What the connection waits for, while the server keeps silent.
    QLabel *lbStatus = nullptr;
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
    void offerResume();
    SendCommandHooks commandHooks();
    IniStore settings() const;
    void placeProgressArea();

    int m_outerHeight = 0; // the outer height last asked for
    int m_frameHeight = 0; // the frame's height it was reckoned with
    int m_offerRow = 0;    // the resume offer's row while it shows, else 0

    const QString m_appDir;
    SendRequest m_request;
    bool m_sending = false;
    bool m_closeRequested = false;
    std::optional<ResumePoint> m_resume;
};
