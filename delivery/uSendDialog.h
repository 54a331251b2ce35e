#pragma once

#include "delivery/MailMessage.h"
#include "delivery/SmtpClient.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;
class TfoMain;

// The send dialog: the relay, sender and recipient, and the progress of the
// letter under way and of the whole series.
class TfoSendDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfoSendDialog(TfoMain *main);

    // Copies sender, recipient and the size line from the main window, then shows modally.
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

    SmtpClient IdSMTP1;
    MailMessage IdMsgSend;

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

private:
    void FormCreate();
    void FormClose();
    void sendSeries();
    void sendLetter(int i, const QString &attachedFile);

    TfoMain *m_main;
    bool m_sending = false;
    bool m_closeRequested = false;
};
