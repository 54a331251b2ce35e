// The About window and its links.
#include "TestAppDir.h"
#include "app/uAbout.h"
#include "app/umain.h"
#include "widgets/Artwork.h"
#include "widgets/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

class TestAbout : public QObject {
    Q_OBJECT
  private slots:
    void opensOnceAndReopensCentred();
    void linksReachTheShell_data();
    void linksReachTheShell();
    void hoverUnderlines_data();
    void hoverUnderlines();
    void besideTheMainWindowNotAboveIt();
    void helpWithoutProgramIsNamed();
    void outlined();
};

namespace {

// Top-left corner that centres window on the primary screen, using the window's current size;
// integer division rounds down, so a 1920-pixel-wide screen and the 216-wide About window give x =
// (1920 - 216) / 2 = 852.
QPoint centredOnScreen(const QWidget *window) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.x() + (screen.width() - window->width()) / 2,
            screen.y() + (screen.height() - window->height()) / 2};
}

// Counts the top-level widgets that are Tfoabout windows; qobject_cast yields nullptr for any
// other widget, and the comparison adds as 0 or 1.
int aboutWindows() {
    int count = 0;
    for (const QWidget *window : QApplication::topLevelWidgets())
        count += qobject_cast<const Tfoabout *>(window) != nullptr;
    return count;
}

} // namespace

void TestAbout::opensOnceAndReopensCentred() {
    TestAppDir dir;
    TfoMain main(dir.path());
    QTest::mouseClick(main.sbInfo, Qt::LeftButton);
    Tfoabout *about = main.foAbout;
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->size(), QSize(216, 275));
    // The expected position comes from the window's own size, so the check holds on any screen.
    QCOMPARE(about->pos(), centredOnScreen(about));
    QCOMPARE(about->Label2->text(), u"ver. 2.0"_s);
    QCOMPARE(about->lbFormCaption->text(), u"About"_s);

    // A second click while it is open moves nothing and makes no second window.
    about->move(10, 20);
    // Calls the click handler directly, while the About window is already visible.
    main.sbInfoClick();
    QCOMPARE(main.foAbout, about);
    QCOMPARE(aboutWindows(), 1);
    // The position it was moved to survives, so the handler did not re-centre a window that was
    // already open.
    QCOMPARE(about->pos(), QPoint(10, 20));

    // Closing only hides the window: the same pointer is shown again below.
    QTest::mouseClick(about->sbClose, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    main.sbInfoClick();
    QVERIFY(about->isVisible());
    // Reopening after a close centres again, unlike the second click while open.
    QCOMPARE(about->pos(), centredOnScreen(about));
    QCOMPARE(about->Label2->text(), u"ver. 2.0"_s);
}

// Each row pairs the object name of a link label with what a click must open; the help row gives a
// file name that the test turns into a local-file URL inside the test folder.
void TestAbout::linksReachTheShell_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("target");
    QTest::newRow("site") << u"Label3"_s << u"https://lorvane.example.com/"_s;
    QTest::newRow("download") << u"Label4"_s
                              << u"https://lorvane.example.com/download/lorvane-setup.exe"_s;
    QTest::newRow("developer") << u"Label5"_s
                               << u"mailto:developer@example.com?subject=Lorvane&body=Hello"_s;
    QTest::newRow("bug report") << u"Label6"_s
                                << u"mailto:support@example.com?subject=BugReport(lorvane)"_s;
    QTest::newRow("help") << u"Label19"_s << u"help.pdf"_s;
}

void TestAbout::linksReachTheShell() {
    QFETCH(QString, label);
    QFETCH(QString, target);
    TestAppDir dir;
    TfoMain main(dir.path());
    main.sbInfoClick();
    QList<QUrl> opened;
    Prompts::Hooks capture;
    // Records each URL and reports success, so no program is started.
    capture.openUrl = [&](const QUrl &url) {
        opened << url;
        return true;
    };
    const Prompts::ScopedHooks hooks(capture);

    QTest::mouseClick(main.foAbout->findChild<QLabel *>(label), Qt::LeftButton);

    // Only the help row names a file, resolved inside the test folder; the other targets are
    // parsed as written.
    const QUrl expected =
        target == u"help.pdf"_s ? QUrl::fromLocalFile(dir.file(target)) : QUrl(target);
    QCOMPARE(opened, QList<QUrl>{expected});
    // The string forms are compared as well, so the text handed on must match exactly, not only
    // compare equal as a QUrl.
    QCOMPARE(opened.first().toString(), expected.toString());
}

void TestAbout::hoverUnderlines_data() {
    QTest::addColumn<QString>("label");
    for (const char *name : {"Label3", "Label4", "Label5", "Label6", "Label19"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestAbout::hoverUnderlines() {
    QFETCH(QString, label);
    TestAppDir dir;
    TfoMain main(dir.path());
    main.sbInfoClick();
    auto *link = main.foAbout->findChild<QLabel *>(label);
    const QFont before = link->font();
    QVERIFY(!before.underline());

    // Local, scene and global positions all point at (2, 2) inside the label; sending the event
    // directly needs no real mouse.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(link, &enter);
    QVERIFY(link->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    // After Leave the whole font must equal the original, not only lose its underline.
    QCOMPARE(link->font(), before);
}

// An ordinary window beside the main window, transient for none: a window
// manager keeps a tool or transient window above the main window, where it
// would hide the main window's buttons. (It leaves the screen with the main
// window: minimiseTakesTheSecondaryWindows in tst_mainwindow.)
void TestAbout::besideTheMainWindowNotAboveIt() {
    TestAppDir dir;
    TfoMain main(dir.path());
    main.show();
    main.sbInfoClick();
    // A window handle exists only once the widget was shown as a native window.
    QVERIFY(main.foAbout->windowHandle());
    QCOMPARE(main.foAbout->windowType(), Qt::Window);
    QCOMPARE(main.foAbout->windowHandle()->transientParent(), nullptr);
}

// With no program for the help document, the help button and the help link
// say where it lies, so that the user can open it by hand.
void TestAbout::helpWithoutProgramIsNamed() {
    TestAppDir dir;
    TfoMain main(dir.path());
    main.sbInfoClick();
    QStringList messages;
    Prompts::Hooks capture;
    // A false answer from openUrl stands for having no program for the document; message collects
    // what the user would be told.
    capture.openUrl = [](const QUrl &) { return false; };
    capture.message = [&](const QString &text) { messages << text; };
    const Prompts::ScopedHooks hooks(capture);

    // Both routes fail to open the document, one message each, hence the count of two below.
    main.sbHelp->click();
    QTest::mouseClick(main.foAbout->Label19, Qt::LeftButton);
    QCOMPARE(messages.size(), 2);
    // Each message must hold the help file's full path with this system's separators.
    for (const QString &text : std::as_const(messages))
        QVERIFY2(text.contains(QDir::toNativeSeparators(dir.file(u"help.pdf"_s))),
                 qPrintable(text));
}

// A one-pixel outline keeps the window apart from a white one behind it.
void TestAbout::outlined() {
    TestAppDir dir;
    TfoMain main(dir.path());
    main.sbInfoClick();
    const QImage image = main.foAbout->grab().toImage();
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // The left and right edges at row 150 and the bottom edge at column 100 must all have the
    // outline colour.
    for (const QPoint edge : {QPoint(0, 150), QPoint(right, 150), QPoint(100, bottom)})
        QCOMPARE(image.pixelColor(edge), Artwork::outline());
    // The pixel one step inside the left edge differs, so the outline is one pixel wide.
    QVERIFY(image.pixelColor(1, 150) != Artwork::outline());
}

// QTEST_MAIN creates the QApplication that widgets need.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
