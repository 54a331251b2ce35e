#include "delivery/uSendDialog.h"

#include "delivery/MimeWriter.h"
#include "delivery/PasswordStore.h"
#include "delivery/SeriesSender.h"
#include "platform/ProgramFiles.h"
#include "series/WorkDir.h"
#include "widgets/Artwork.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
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

TfoSendDialog::TfoSendDialog(SendSource &source, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_source(source) {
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

    // While the client waits for the server the dialog repaints and records a close.
    IdSMTP1.SetWaitHook([] { QCoreApplication::processEvents(); });
    FormCreate();
}

IniStore TfoSendDialog::settings() const {
    return IniStore(settingsFilePath(m_source.appDir()));
}

void TfoSendDialog::FormCreate() {
    edRelay->setText(settings().readString(u"system"_s, u"account"_s, u"localhost"_s));
}

void TfoSendDialog::Open() {
    const SeriesRequest request = m_source.seriesRequest();
    lbFrom->setText(request.sender);
    lbFrom->adjustSize();
    lbTo->setText(request.recipients);
    lbTo->adjustSize();
    lbAttachedFiles->setText(m_source.sizeLineText());
    lbAttachedFiles->adjustSize();
    offerResume(request);
    SpeedButton1->setEnabled(true);
    setOuterHeight(200);
    SpeedButton2->setText(u"Cancel"_s);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - QPoint(width() / 2, height() / 2));
    exec();
}

// A series whose send broke off can go on where it stopped, as long as its
// volumes are still there and nothing that makes it was changed.
void TfoSendDialog::offerResume(const SeriesRequest &request) {
    m_resume = resumableSeries(WorkDirOf(request.appDir), seriesFingerprint(request));
    cbResume->setVisible(m_resume.has_value());
    if (!m_resume)
        return;
    cbResume->setText(
        u"Resume from letter %1 of %2"_s.arg(m_resume->nextLetter).arg(m_resume->letterCount));
    cbResume->adjustSize();
    cbResume->setChecked(true);
}

void TfoSendDialog::setOuterHeight(int height) {
    int frame = frameGeometry().height() - geometry().height();
    if (frame <= 0) // not shown yet: the frame is the style's caption bar
        frame = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    resize(width(), height - frame);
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
    if (relay.contains(u'\r') || relay.contains(u'\n') || !relayFieldRefusal(relay).isEmpty())
        return;
    Prompts::runCommand(this, [&] { settings().writeString(u"system"_s, u"account"_s, relay); });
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
    const QString relay = edRelay->text();
    const std::optional<Prompts::PasswordAnswer> login = askLogin(relay);
    if (!login)
        return; // Escape at the password prompt: nothing is sent
    IdSMTP1.SetPassword(login->password);
    IdSMTP1.SetCaFile(settings().readString(u"system"_s, u"cafile"_s, QString()));
    if (!connectLoggingIn(relay, *login))
        return Prompts::message(this, u"SMTP server not aviable"_s);

    SeriesRequest request = m_source.seriesRequest();
    request.sender = lbFrom->text();
    request.recipients = lbTo->text().trimmed();
    SeriesInput input;
    ResumePoint point;
    if (m_resume && cbResume->isVisible() && cbResume->isChecked()) {
        // The rest of the broken series: no recording, packing or second letter text.
        point = *m_resume;
        input = resumedSeriesInput(request, point);
        setOuterHeight(300);
    } else {
        ProductionHooks steps;
        steps.beforePacking = [this] { setOuterHeight(300); };
        steps.packing.afterArchiver = [this] {
            raise();
            activateWindow();
            QCoreApplication::processEvents();
        };
        input = m_source.produceSeries(request, steps);
        point = {newSeriesId(), 1, input.letterCount, seriesFingerprint(request), input.bodyLines};
    }
    m_resume.reset();
    cbResume->hide();
    LetterCount = input.letterCount;

    SendHooks hooks;
    hooks.letterStarting = [this](int i, qint64 fileSize) {
        CurrentLetter = i;
        CurrentFileSize = fileSize;
    };
    hooks.work = [this](qint64 count) { IdSMTP1Work(count); };
    hooks.letterSent = [this](int i) {
        if (i < LetterCount)
            ProgressBar1->setValue(int(double(i + 1) / (LetterCount + 1) * 100));
        QCoreApplication::processEvents();
    };
    sendResumable(IdSMTP1, input, hooks, point);

    ProgressBar1->setValue(100);
    ProgressBar2->setValue(100);
    SpeedButton2->setText(u"Close"_s);
    Prompts::message(this, u"Job done"_s);
}

// The password for a relay whose form names a user: from the keyring, or
// asked for. An empty answer for a relay without a user; nothing when cancelled.
std::optional<Prompts::PasswordAnswer> TfoSendDialog::askLogin(const QString &relayText) {
    const std::optional<RelayAddress> relay = parseRelay(relayText);
    if (!relay || relay->user.isEmpty())
        return Prompts::PasswordAnswer{};
    const KeyringLookup stored = readRelayPassword(relay->user, relay->host);
    if (stored.password)
        return Prompts::PasswordAnswer{*stored.password, false};
    return Prompts::askPassword(this, u"Password for %1 at %2"_s.arg(relay->user, relay->host),
                                stored.unavailable);
}

// Connects and logs in; a refused login forgets a remembered password, a
// login that worked keeps one the user asked to remember.
bool TfoSendDialog::connectLoggingIn(const QString &relayText,
                                     const Prompts::PasswordAnswer &login) {
    const std::optional<RelayAddress> relay = parseRelay(relayText);
    try {
        if (!connectRelay(IdSMTP1, relayText))
            return false;
    } catch (const LoginRefused &) {
        forgetRelayPassword(relay->user, relay->host);
        throw;
    }
    if (login.remember && relay && !relay->user.isEmpty())
        rememberRelayPassword(relay->user, relay->host, login.password);
    return true;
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
