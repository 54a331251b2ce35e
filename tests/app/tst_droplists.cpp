// The letter fields' drop-down lists and the main window's menus: their grip
// and their face.
#include "TestAppDir.h"
#include "app/umain.h"
#include "widgets/DropCombo.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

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
    void listsAndMenusUseTheWindowsArial();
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
// clear of the scroll bar, and dragging it grows the list down and right.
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

QTEST_MAIN(TestDropLists)
#include "tst_droplists.moc"
