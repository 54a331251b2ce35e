#include "delivery/uSendDialog.h"

#include "delivery/MimeWriter.h"
#include "platform/ProgramFiles.h"
#include "widgets/Artwork.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QLabel *label(QWidget *parent, const QString &name, const QString &text, QPoint at, int pixels,
              const char *color = nullptr) {
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFont(Artwork::arial(pixels));
    if (color)
        l->setStyleSheet(u"color: %1;"_s.arg(QLatin1String(color)));
    l->move(at);
    l->adjustSize();
    return l;
}

QFrame *bevel(QWidget *parent, const QString &name, int y) {
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(12, y, 261, 3);
    return line;
}

QProgressBar *bar(QWidget *parent, const QString &name, int y) {
    auto *b = new QProgressBar(parent);
    b->setObjectName(name);
    b->setRange(0, 100);
    b->setValue(50);
    b->setTextVisible(false);
    b->setGeometry(12, y, 261, 17);
    return b;
}

} // namespace

TfoSendDialog::TfoSendDialog(const QString &appDir, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_appDir(appDir) {
    setObjectName(u"foSendDialog"_s);
    setWindowTitle(u"Send mail"_s);
    setSizeGripEnabled(true);
    QFont own(u"MS Sans Serif"_s);
    own.setPixelSize(11);
    setFont(own);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(238, 238, 238));
    setPalette(look);
    resize(296, 194);

    Label1 = label(this, u"Label1"_s, u"SMTP server"_s, QPoint(12, 32), 12);
    edRelay = new QLineEdit(this);
    edRelay->setObjectName(u"edRelay"_s);
    edRelay->setFont(Artwork::arial(13));
    edRelay->setFrame(true);
    edRelay->setGeometry(88, 30, 181, 22);
    Bevel2 = bevel(this, u"Bevel2"_s, 58);
    Label2 = label(this, u"Label2"_s, u"From"_s, QPoint(12, 68), 13);
    lbFrom = label(this, u"lbFrom"_s, QString(), QPoint(52, 68), 13, "navy");
    Label3 = label(this, u"Label3"_s, u"To"_s, QPoint(12, 84), 13);
    lbTo = label(this, u"lbTo"_s, QString(), QPoint(52, 84), 13, "navy");
    lbAttachedFiles = label(this, u"lbAttachedFiles"_s, QString(), QPoint(12, 108), 11, "grey");
    lbStatus = label(this, u"lbStatus"_s, QString(), QPoint(12, 121), 11, "navy");

    auto makeButton = [this](const QString &name, const QString &text, Artwork::Glyph glyph,
                             int x) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setIcon(Artwork::darkIcon(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setFont(Artwork::arial(13));
        b->setGeometry(x, 136, 89, 21);
        return b;
    };
    SpeedButton1 = makeButton(u"SpeedButton1"_s, u"Send"_s, Artwork::Glyph::Send, 40);
    SpeedButton2 = makeButton(u"SpeedButton2"_s, u"Cancel"_s, Artwork::Glyph::Close, 136);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfoSendDialog::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfoSendDialog::SpeedButton2Click);

    Bevel1 = bevel(this, u"Bevel1"_s, 174);
    Label7 = label(this, u"Label7"_s, u"Letter"_s, QPoint(13, 180), 11, "navy");
    Label10 = label(this, u"Label10"_s, u"Letter"_s, QPoint(181, 180), 11, "navy");
    ProgressBar2 = bar(this, u"ProgressBar2"_s, 196);
    Label6 = label(this, u"Label6"_s, u"Total progress"_s, QPoint(12, 216), 11, "navy");
    Label11 = label(this, u"Label11"_s, u"Total progress"_s, QPoint(180, 216), 11, "navy");
    ProgressBar1 = bar(this, u"ProgressBar1"_s, 232);
    cbResume = new QCheckBox(this);
    cbResume->setObjectName(u"cbResume"_s);
    cbResume->setFont(Artwork::arial(11));
    cbResume->move(12, 158);
    cbResume->hide();
    cbResume->installEventFilter(this);

    // While the client waits for the server the dialog repaints and records a close.
    IdSMTP1.SetWaitHook([] { QCoreApplication::processEvents(); });
    IdSMTP1.SetStatusHook([this](const QString &status) {
        lbStatus->setText(status);
        lbStatus->adjustSize();
    });
    FormCreate();
}

IniStore TfoSendDialog::settings() const {
    return IniStore(settingsFilePath(m_appDir));
}

void TfoSendDialog::FormCreate() {
    edRelay->setText(settings().readString(u"system"_s, u"account"_s, u"localhost"_s));
}

void TfoSendDialog::Open(const SendRequest &request) {
    m_request = request;
    lbFrom->setText(request.series.sender);
    lbFrom->adjustSize();
    lbTo->setText(request.series.recipients);
    lbTo->adjustSize();
    lbAttachedFiles->setText(request.sizeLine);
    lbAttachedFiles->adjustSize();
    offerResume();
    SpeedButton1->setEnabled(true);
    setOuterHeight(200 + m_offerRow);
    SpeedButton2->setText(u"Cancel"_s);
    // Centred as a whole, frame and caption included.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + (screen.width() - frameGeometry().width()) / 2,
         screen.y() + (screen.height() - m_outerHeight) / 2);
    exec();
}

// A series whose send broke off can go on where it stopped, as long as its
// volumes are still there and nothing that makes it was changed.
void TfoSendDialog::offerResume() {
    m_resume = resumeOffer(m_request.series);
    if (m_resume) {
        cbResume->setText(m_resume->withoutUnpacker
                              ? u"Send the closing letter without unpack.exe"_s
                              : u"Resume from letter %1 of %2"_s.arg(m_resume->nextLetter)
                                    .arg(m_resume->letterCount));
        cbResume->adjustSize();
        cbResume->setChecked(true);
    }
    // Shown with its text, so that its row takes the text's height.
    cbResume->setVisible(m_resume.has_value());
}

void TfoSendDialog::setOuterHeight(int height) {
    m_outerHeight = height;
    // The native window brings the frame where the platform knows it in
    // advance; a window manager frames the window once it is on screen, and
    // moveEvent then asks again.
    winId();
    m_frameHeight = frameGeometry().height() - geometry().height();
    resize(width(), height - m_frameHeight);
    repaint(); // whole, before a step that holds the thread (the archiver)
}

void TfoSendDialog::moveEvent(QMoveEvent *event) {
    QDialog::moveEvent(event);
    if (m_outerHeight > 0 && frameGeometry().height() - geometry().height() != m_frameHeight)
        setOuterHeight(m_outerHeight);
}

void TfoSendDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // A bevel with nothing in view below it would draw a double line with the
    // frame's bottom edge.
    Bevel1->setVisible(Label7->y() < height());
}

bool TfoSendDialog::eventFilter(QObject *watched, QEvent *event) {
    const auto type = event->type();
    if (watched == cbResume && (type == QEvent::ShowToParent || type == QEvent::HideToParent))
        placeProgressArea();
    return QDialog::eventFilter(watched, event);
}

// While the resume offer shows, its row has a space of its own: the progress
// area moves down by the row's height.
void TfoSendDialog::placeProgressArea() {
    const int row = cbResume->isVisibleTo(this) ? cbResume->sizeHint().height() : 0;
    const QList<QWidget *> area = {Bevel1, Label7,  Label10,     ProgressBar2,
                                   Label6, Label11, ProgressBar1};
    for (QWidget *part : area)
        part->move(part->x(), part->y() + row - m_offerRow);
    m_offerRow = row;
}

void TfoSendDialog::SpeedButton2Click() {
    close();
}

void TfoSendDialog::done(int result) {
    // A close asked for while the series goes out waits for the command to end.
    if (m_sending) {
        m_closeRequested = true;
        return;
    }
    FormClose();
    QDialog::done(result);
}

void TfoSendDialog::FormClose() {
    // A line break would carry the rest of the field onto lines of their own
    // in the settings file, where "[section]" would open a section; a
    // password written into the field would lie there in the clear.
    const QString relay = edRelay->text();
    if (relay.contains(u'\r') || relay.contains(u'\n') || relayFieldHoldsPassword(relay))
        return;
    Prompts::runCommand(this, [&] {
        checkRelayKeepable(relay);
        settings().writeString(u"system"_s, u"account"_s, relay);
    });
}

void TfoSendDialog::SpeedButton1Click() {
    SpeedButton1->setEnabled(false);
    m_sending = true;
    Prompts::runCommand(this, [this] { SendCommand(); });
    m_sending = false;
    if (m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TfoSendDialog::SendCommand() {
    SendOrder order;
    order.relayText = edRelay->text();
    order.request = m_request.series;
    order.request.sender = lbFrom->text();
    order.request.recipients = lbTo->text().trimmed();
    if (m_resume && cbResume->isVisible() && cbResume->isChecked())
        order.resume = m_resume;
    if (runSendCommand(IdSMTP1, order, commandHooks()) == SendEnd::Cancelled)
        return; // Escape at the password prompt: nothing is sent

    ProgressBar1->setValue(100);
    ProgressBar2->setValue(100);
    SpeedButton2->setText(u"Close"_s);
    Prompts::message(this, u"Job done"_s);
}

SendCommandHooks TfoSendDialog::commandHooks() {
    SendCommandHooks hooks;
    hooks.askPassword = [this](const QString &question, const QString &rememberUnavailable) {
        const std::optional<Prompts::PasswordAnswer> answer =
            Prompts::askPassword(this, question, rememberUnavailable);
        return answer ? std::optional(LoginAnswer{answer->password, answer->remember})
                      : std::nullopt;
    };
    hooks.produce = m_request.produce;
    hooks.progressStarting = [this] { setOuterHeight(300); };
    hooks.afterArchiver = [this] {
        raise();
        activateWindow();
        QCoreApplication::processEvents();
    };
    hooks.seriesReady = [this](int letterCount) {
        m_resume.reset();
        cbResume->hide();
        LetterCount = letterCount;
    };
    hooks.sending.letterStarting = [this](int i, qint64 fileSize) {
        CurrentLetter = i;
        CurrentFileSize = fileSize;
    };
    hooks.sending.work = [this](qint64 count) { IdSMTP1Work(count); };
    hooks.sending.letterSent = [this](int i) {
        if (i < LetterCount)
            ProgressBar1->setValue(int(double(i + 1) / (LetterCount + 1) * 100));
        QCoreApplication::processEvents();
    };
    return hooks;
}

void TfoSendDialog::IdSMTP1Work(qint64 count) {
    if (count % kProgressStep != 0)
        return;
    // Base64 and line breaks make a letter about 1.37 times its file.
    const double ratio = CurrentFileSize > 0 ? count / (CurrentFileSize * 1.37) * 100 : 0;
    ProgressBar2->setValue(int(qMin(ratio, 100.0)));
    Label10->setText(QLocale().toString(count / 1024.0, 'f', 2) + u" KB "_s);
    Label10->adjustSize();
    Label11->setText(u"%1 / %2"_s.arg(CurrentLetter).arg(LetterCount));
    Label11->adjustSize();
    QCoreApplication::processEvents();
}
