/*
 * Shows the product name, the version and five clickable text links over a stretched picture, in a
 * fixed-size borderless window below a secondary caption bar. The links are plain labels:
 * eventFilter watches them, underlines the one under the pointer, and turns a left-button release
 * inside a label into that label's click handler. Four handlers hand a web or mail address to the
 * system shell through Prompts::openUrl, and the fifth runs the main window's help command. Open
 * brings the window forward and centres it only when it was hidden.
 */
#include "app/uAbout.h"

#include "app/umain.h"
#include "platform/ProgramFiles.h"
#include "series/LetterText.h"
#include "widgets/Artwork.h"
#include "widgets/Prompts.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWidth = 216;
constexpr int kHeight = 275;

// Where the links lead.
const QString kDownload = u"https://lorvane.example.com/download/lorvane-setup.exe"_s;
const QString kDeveloperMail = u"developer@example.com"_s;
const QString kSupportMail = u"support@example.com"_s;

const QString kGrey = u"#808080"_s;
const QString kNavy = u"#000080"_s;
const QString kGreen = u"#008000"_s;

} // namespace

// The main window is kept, not owned, so that Label19Click can reach its help command; it must
// outlive this window.
Tfoabout::Tfoabout(TfoMain *main) : m_main(main) {
    setObjectName(u"foabout"_s);
    buildSecondaryCaptionBar(kWidth, u"About"_s);
    setFixedSize(kWidth, kHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    // The panel starts below the caption bar and fills the rest of the fixed window, so the
    // picture and the labels never cover the bar.
    Panel1->setGeometry(0, kSecondaryCaptionHeight, kWidth, kHeight - kSecondaryCaptionHeight);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(Artwork::aboutPanel());
    Image1->setScaledContents(true);
    Image1->setGeometry(Panel1->rect());

    // Every label is a child of Panel1, so it must exist before these calls; the points are
    // offsets inside Panel1, not inside the window.
    Label18 = makeLabel(u"Label18"_s, u"Quenfal"_s, QPoint(4, 4), kGrey, 19, true);
    Label1 = makeLabel(u"Label1"_s, u"Lorvane"_s, QPoint(52, 20), kNavy, 32);
    Label2 = makeLabel(u"Label2"_s, QString(), QPoint(140, 52), kGreen, 11);
    Bevel1 = makeBevel(u"Bevel1"_s, QPoint(8, 120));
    Label3 = makeLink(u"Label3"_s, u"Quenfal site"_s, QPoint(8, 128));
    Label4 = makeLink(u"Label4"_s, u"Download last version"_s, QPoint(8, 152));
    Label5 = makeLink(u"Label5"_s, u"Mail to developer"_s, QPoint(8, 176));
    Label6 = makeLink(u"Label6"_s, u"Bug report"_s, QPoint(8, 200));
    Bevel2 = makeBevel(u"Bevel2"_s, QPoint(8, 220));
    Label19 = makeLink(u"Label19"_s, u"Help page"_s, QPoint(8, 228));

    // Runs last, once Label2 exists, since it sets that label's text.
    FormCreate();
}

QLabel *Tfoabout::makeLabel(const QString &name, const QString &text, QPoint at,
                            const QString &color, int pixels, bool bold) {
    auto *label = new QLabel(text, Panel1);
    label->setObjectName(name);
    label->setFont(Artwork::arial(pixels, bold));
    label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(color));
    label->move(at);
    // Shrinks the label to its text, so the hover and click area is the text itself and not a
    // wider empty box.
    label->adjustSize();
    return label;
}

QLabel *Tfoabout::makeLink(const QString &name, const QString &text, QPoint at) {
    QLabel *label = makeLabel(name, text, at, kNavy, 13);
    label->setCursor(Qt::PointingHandCursor);
    // Hover and clicks reach the label through eventFilter below, which acts only on the five link
    // labels.
    label->installEventFilter(this);
    return label;
}

QFrame *Tfoabout::makeBevel(const QString &name, QPoint at) {
    auto *bevel = new QFrame(Panel1);
    bevel->setObjectName(name);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    // A 197-pixel line starting at x = 8 ends at 205, inside the 216-pixel window.
    bevel->setGeometry(at.x(), at.y(), 197, 2);
    return bevel;
}

void Tfoabout::FormCreate() {
    Label2->setText(u"ver. 2.0"_s);
    // Resized again because the label was built empty and has no room yet for the new text.
    Label2->adjustSize();
}

void Tfoabout::Open() {
    // A window that is already showing keeps the place it was dragged to; only a hidden one is
    // centred again.
    if (!isVisible())
        centreOnScreen();
    show();
    raise();
    activateWindow();
}

void Tfoabout::centreOnScreen() {
    const QRect whole = screen()->geometry();
    // Centres on the whole screen, not its work area: on a 1920 by 1080 screen the 216 by 275
    // window goes to (852, 402).
    move(whole.x() + (whole.width() - width()) / 2, whole.y() + (whole.height() - height()) / 2);
}

void Tfoabout::Label3MouseEnter(QLabel *label) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
}

void Tfoabout::Label3MouseLeave(QLabel *label) {
    QFont font = label->font();
    font.setUnderline(false);
    label->setFont(font);
}

void Tfoabout::Label3Click() {
    Prompts::openUrl(QUrl(QLatin1String(kProductSite)));
}

void Tfoabout::Label4Click() {
    Prompts::openUrl(QUrl(kDownload));
}

void Tfoabout::Label5Click() {
    Prompts::openUrl(QUrl(u"mailto:"_s + kDeveloperMail + u"?subject=Lorvane&body=Hello"_s));
}

void Tfoabout::Label6Click() {
    Prompts::openUrl(QUrl(u"mailto:"_s + kSupportMail + u"?subject=BugReport(lorvane)"_s));
}

void Tfoabout::Label19Click() {
    m_main->sbHelpClick();
}

bool Tfoabout::eventFilter(QObject *watched, QEvent *event) {
    const QList<QLabel *> links = {Label3, Label4, Label5, Label6, Label19};
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || !links.contains(label))
        return TBorderlessForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        Label3MouseEnter(label);
        break;
    case QEvent::Leave:
        Label3MouseLeave(label);
        break;
    case QEvent::MouseButtonRelease: {
        // A click is a left press and release on the same label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release of another button, or one dragged off the label, is no click; the position is
        // in the label's own coordinates, so its rect is the test.
        if (mouse->button() != Qt::LeftButton ||
            !label->rect().contains(mouse->position().toPoint()))
            break;
        // Any link label not matched above is Label19, since only the five listed labels get this
        // far.
        if (label == Label3)
            Label3Click();
        else if (label == Label4)
            Label4Click();
        else if (label == Label5)
            Label5Click();
        else if (label == Label6)
            Label6Click();
        else
            Label19Click();
        break;
    }
    default:
        break;
    }
    // Even handled events still go on to the base class, so the label keeps its own handling as
    // well.
    return TBorderlessForm::eventFilter(watched, event);
}
