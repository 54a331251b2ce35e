// The letter fields' drop-down lists and the main window's menus: their grip
// and their face; the face of the windows apart (prompts, tooltips, packing).
#include "TestAppDir.h"
#include "app/umain.h"
#include "series/uPacking.h"
#include "widgets/Artwork.h"
#include "widgets/DropCombo.h"
#include "widgets/PasswordPrompt.h"
#include "widgets/Prompts.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

// The recipient field with the given number of items, its list opened by
// the arrow or by typing; gives back the list.
QAbstractItemView *openList(TfoMain &main, int items, bool byTyping) {
    DropCombo *field = main.DBComboBoxEh1;
    field->clear();
    for (int i = 1; i <= items; ++i)
        field->addItem(u"person%1@example.com"_s.arg(i));
    field->setEditText(QString());
    field->setFocus();
    if (!byTyping) {
        field->showPopup();
        return field->view();
    }
    QTest::keyClicks(field->lineEdit(), u"p"_s);
    return qobject_cast<QAbstractItemView *>(field->typingPopup());
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    const QPoint at = widget->mapFromGlobal(global);
    QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QRect inList(const QWidget *part, const QWidget *list) {
    return QRect(part->mapTo(list, QPoint(0, 0)), part->size());
}

} // namespace

class TestDropLists : public QObject {
    Q_OBJECT
  private slots:
    void gripResizesDownAndRight_data();
    void gripResizesDownAndRight();
    void typingListShowsWholeRows_data();
    void typingListShowsWholeRows();
    void onlyPrintableKeysOpenTheList_data();
    void onlyPrintableKeysOpenTheList();
    void listsAndMenusUseTheWindowsArial();
    void promptsTooltipsAndPackingUseArial();
};

void TestDropLists::gripResizesDownAndRight_data() {
    QTest::addColumn<bool>("byTyping");
    QTest::addColumn<int>("items");
    QTest::newRow("arrow, one item") << false << 1;
    QTest::newRow("arrow, 15 items") << false << 15;
    QTest::newRow("typing, one item") << true << 1;
    QTest::newRow("typing, 15 items") << true << 15;
}

// Whichever way the list opened, a grip lies in its bottom-right corner,
// clear of the scroll bar, and dragging it grows the list down and right. The
// list stays open when the grip is let go, and opens again at that size.
void TestDropLists::gripResizesDownAndRight() {
    QFETCH(bool, byTyping);
    QFETCH(int, items);
    TestAppDir dir;
    TfoMain main(dir.path());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAbstractItemView *list = openList(main, items, byTyping);
    QTRY_VERIFY(list->isVisible());
    auto *grip = list->findChild<QWidget *>(u"ListGrip"_s);
    QVERIFY(grip && grip->isVisible());

    const QRect gripRect = inList(grip, list);
    const int frame = list->frameWidth();
    QCOMPARE(gripRect.bottomRight(), list->rect().bottomRight() - QPoint(frame, frame));
    const QScrollBar *bar = list->verticalScrollBar();
    QCOMPARE(bar->isVisible(), items > 10);
    if (bar->isVisible())
        QVERIFY(!gripRect.intersects(inList(bar, list)));

    QWidget *window = list->window();
    const QRect before = window->geometry();
    const QPoint start = grip->mapToGlobal(QPoint(2, 2));
    sendMouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(grip, QEvent::MouseMove, start + QPoint(30, 40), Qt::LeftButton);
    sendMouse(grip, QEvent::MouseButtonRelease, start + QPoint(30, 40), Qt::NoButton);
    QCOMPARE(window->geometry(), before.adjusted(0, 0, 30, 40));
    QVERIFY(list->isVisible());

    window->hide();
    QAbstractItemView *again = openList(main, items, byTyping);
    QTRY_VERIFY(again->isVisible());
    QCOMPARE(again->window()->size(), before.size() + QSize(30, 40));
}

void TestDropLists::typingListShowsWholeRows_data() {
    QTest::addColumn<int>("items");
    QTest::newRow("one item") << 1;
    QTest::newRow("15 items: 10 rows") << 15;
}

// The list opened by typing shows whole rows, no strip of the next one.
void TestDropLists::typingListShowsWholeRows() {
    QFETCH(int, items);
    TestAppDir dir;
    TfoMain main(dir.path());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QAbstractItemView *list = openList(main, items, true);
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->viewport()->height(), qMin(items, 10) * list->sizeHintForRow(0));
}

void TestDropLists::onlyPrintableKeysOpenTheList_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opens");
    QTest::newRow("a letter") << int(Qt::Key_A) << 1 << u"pax"_s << true;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 2 << u"p"_s << false;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 1 << u"p"_s << false;
}

// Backspace and Delete edit the field and leave the list closed; a printable
// character opens it.
void TestDropLists::onlyPrintableKeysOpenTheList() {
    QFETCH(int, key);
    QFETCH(int, cursor);
    QFETCH(QString, text);
    QFETCH(bool, opens);
    TestAppDir dir;
    TfoMain main(dir.path());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    DropCombo *field = main.DBComboBoxEh1;
    field->setEditText(u"px"_s);
    field->setFocus();
    field->lineEdit()->setCursorPosition(cursor);
    QTest::keyClick(field->lineEdit(), Qt::Key(key));
    QCOMPARE(field->lineEdit()->text(), text);
    QCOMPARE(field->typingPopup()->isVisible(), opens);
}

// The list opened by typing and both menus are windows of their own; they
// show the window's Arial all the same.
void TestDropLists::listsAndMenusUseTheWindowsArial() {
    TestAppDir dir;
    TfoMain main(dir.path());
    QCOMPARE(main.font().family(), u"Arial"_s);
    for (const DropCombo *field : {main.DBComboBoxEh1, main.DBComboBoxEh2, main.DBComboBoxEh3}) {
        QCOMPARE(field->typingPopup()->font(), main.font());
        QCOMPARE(field->view()->font(), main.font());
    }
    QCOMPARE(main.PopupMenu1->font(), main.font());
    QCOMPARE(main.PopupMenu2->font(), main.font());
}

// The password prompt, the message boxes, the tooltips and the packing
// window show the windows' Arial too; a message box is wide enough for its
// title beside the caption buttons.
void TestDropLists::promptsTooltipsAndPackingUseArial() {
    TestAppDir dir;
    TfoMain main(dir.path());
    QCOMPARE(QToolTip::font().family(), u"Arial"_s);
    QCOMPARE(PasswordPrompt(u"Password?"_s, QString(), &main).font().family(), u"Arial"_s);
    QCOMPARE(TfoPacking(dir.path(), &main).font().family(), u"Arial"_s);

    QString boxFamily;
    int boxWidth = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxFamily = box->font().family();
        boxWidth = box->width();
        box->accept();
    });
    Prompts::message(&main, u"Job done"_s);
    QCOMPARE(boxFamily, u"Arial"_s);
    const int titleBar = main.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int title = QFontMetrics(Artwork::arial(13, true)).horizontalAdvance(u"Lorvane"_s);
    QVERIFY2(boxWidth >= title + 4 * titleBar, qPrintable(QString::number(boxWidth)));
}

QTEST_MAIN(TestDropLists)
#include "tst_droplists.moc"
