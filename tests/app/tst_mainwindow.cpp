// The main window: start-up, interface texts, caption-bar handling, the file list.
#include "TestAppDir.h"
#include "app/uAbout.h"
#include "app/umain.h"
#include "composition/uIniEdit.h"
#include "settings/Cp1251.h"
#include "settings/DefaultSettings.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Encodes the text with toAnsi before writing it to lorvane.ini in the test folder. If the file
// cannot be opened, QVERIFY records the failure and returns from this helper only, so the calling
// test carries on.
void writeIni(const TestAppDir &dir, const QString &text) {
    QFile file(dir.file(u"lorvane.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(toAnsi(text));
}

// Returns an empty array when the file cannot be opened, so a missing settings file never equals a
// non-empty expectation.
QByteArray readIni(const TestAppDir &dir) {
    QFile file(dir.file(u"lorvane.ini"_s));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects every entry in index order, empty ones included, so a test can compare the whole list
// down to a trailing empty item.
QStringList items(const QComboBox *combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list.append(combo->itemText(i));
    return list;
}

// Gives the event both the local point and its global mapping and delivers it synchronously with
// sendEvent, so the handler runs before this returns. The real cursor is never moved. button is
// the one that changed; held is the set of buttons down after the event.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// True when the widget or one of its parts holds the window's focus.
bool holdsFocus(const QWidget *window, const QWidget *widget) {
    // An editable combo box hands the focus to its inner line edit, so an ancestor check is needed
    // as well as plain equality.
    const QWidget *focus = window->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Records the texts the style is asked to draw, as they are drawn (elided or whole).
class DrawnTexts : public QProxyStyle {
  public:
    // Wraps Fusion so the recorded texts come from one fixed style, whatever the platform default
    // is.
    DrawnTexts() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette,
                      bool enabled, const QString &text, QPalette::ColorRole role) const override {
        texts.append(text);
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
    }
    // Mutable because drawItemText is const, yet it must append to the list.
    mutable QStringList texts;
};

// Returns an empty string when the file cannot be created or resized. resize gives the file
// exactly size bytes, for example 1572864 bytes, which is 1.5 MB of 1048576 bytes each.
QString writeFileOfSize(const TestAppDir &dir, const QString &name, qint64 size) {
    QFile file(dir.file(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return file.fileName();
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
  private slots:
    void firstStartWritesDefaultsAndFillsFields() {
        TestAppDir dir;
        TfoMain main(dir.path());
        QCOMPARE(readIni(dir), defaultSettingsBytes());
        QCOMPARE(main.DBComboBoxEh1->currentText(), QLatin1String(kExampleRecipient));
        QCOMPARE(main.DBComboBoxEh3->currentText(), QLatin1String(kExampleSender));
        QCOMPARE(main.DBComboBoxEh2->currentText(), u"Test"_s);
        QCOMPARE(main.CurrentLang, u"EN"_s);
        QCOMPARE(main.lbFrom->text(), u"From"_s);
        QCOMPARE(main.lbSize->text(), u"Size"_s);
        QCOMPARE(main.lbkb->text(), u"kb"_s);
        QCOMPARE(main.lbFiles->text(), u"Files"_s);
        QCOMPARE(main.sbMax->toolTip(), u"Maximize"_s);
        QCOMPARE(main.Msg_JobDone, u"Job done"_s);
        QCOMPARE(main.lbFormCaption->text(), u"Quenfal LorVane"_s);
        QCOMPARE(main.lbAttachedFiles->text(), QString());
        QCOMPARE(main.geometry(), QRect(194, 115, 556, 489));
        QCOMPARE(main.DBComboBoxEh4->currentText(), u"1000"_s);
        QWidget *focus = main.focusWidget();
        // The focus may sit on the combo box or on its line edit, so either one counts.
        QVERIFY(focus == main.DBComboBoxEh1 || focus == main.DBComboBoxEh1->lineEdit());
        // The text starts as one ended empty line; typing keeps the line break.
        QCOMPARE(main.Memo1->toPlainText(), u"\n"_s);
        QTest::keyClicks(main.Memo1, u"Hello"_s);
        QCOMPARE(main.Memo1->toPlainText(), u"Hello\n"_s);
        // The size list ends with an empty entry after the four fixed sizes.
        QCOMPARE(items(main.DBComboBoxEh4),
                 QStringList({u"100"_s, u"500"_s, u"1000"_s, u"2000"_s, QString()}));
    }

    void russianInterface() {
        TestAppDir dir;
        // Edits the raw default bytes and writes them unchanged, without toAnsi, because they are
        // already encoded.
        QByteArray ini = defaultSettingsBytes();
        ini.replace("default=EN", "default=RU");
        QFile file(dir.file(u"lorvane.ini"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
        file.close();

        TfoMain main(dir.path());
        QCOMPARE(main.lbTO->text(), u"Кому"_s);
        QCOMPARE(main.lbSize->text(), u"Разм."_s);
        QCOMPARE(main.sbInfo->toolTip(), u"О пограмме"_s);
        QCOMPARE(main.MsgLet_FileList, u"Посланные файлы:"_s);
        QCOMPARE(main.lbFormCaption->text(), u"Quenfal LorVane"_s);
    }

    void captionsFitTheirButtons_data() {
        QTest::addColumn<QString>("lang");
        QTest::newRow("English") << u"EN"_s;
        QTest::newRow("Russian") << u"RU"_s;
    }
    // Each button is given the recording style and rendered off screen with grab(). Exactly one
    // drawn text equal to the button's own caption proves the caption was not elided or split.
    void captionsFitTheirButtons() {
        QFETCH(QString, lang);
        TestAppDir dir;
        QByteArray ini = defaultSettingsBytes();
        // Language codes are ASCII, so toLatin1 gives their exact bytes.
        ini.replace("default=EN", QByteArray("default=" + lang.toLatin1()));
        writeIni(dir, fromAnsi(ini));
        DrawnTexts drawn; // outlives the window that draws with it
        TfoMain main(dir.path());
        for (QToolButton *button : {main.sbFiles, main.sbSave2}) {
            button->setStyle(&drawn);
            drawn.texts.clear();
            button->grab();
            QCOMPARE(drawn.texts, QStringList{button->text()});
        }
    }

    void languageButtonShowsItsWholeCaption_data() {
        QTest::addColumn<QString>("lang");
        QTest::newRow("a code") << u"EN"_s;
        QTest::newRow("no language set") << u"error"_s;
    }
    // In the "error" row the settings file has a [lang] section but no default key, and the button
    // then shows "error" as its caption. In both rows the button must be at least as wide as its
    // caption. It must also lie inside Panel2, whose width is the larger of 20 and the button's
    // width.
    void languageButtonShowsItsWholeCaption() {
        QFETCH(QString, lang);
        TestAppDir dir;
        writeIni(dir, lang == u"error"_s ? u"[lang]\r\n"_s : u"[lang]\r\ndefault=EN\r\n"_s);
        TfoMain main(dir.path());
        QCOMPARE(main.sbLang->text(), lang);
        const int captionWidth = main.sbLang->fontMetrics().horizontalAdvance(lang);
        QVERIFY2(main.sbLang->width() >= captionWidth, qPrintable(QString::number(captionWidth)));
        QVERIFY(main.Panel2->rect().contains(main.sbLang->geometry()));
        QCOMPARE(main.Panel2->width(), qMax(20, main.sbLang->width()));
    }

    // The rows show how adr1, adr2 and so on are read. A missing key or the value "error" stops
    // reading, so later keys are ignored. An empty value still counts as an item. With no [adress]
    // section the list and the field stay empty.
    void fieldsFromDictionaries_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("text");
        QTest::newRow("gap ends the list")
            << u"[adress]\r\nadr1=a@x\r\nadr3=c@x\r\n"_s << QStringList{u"a@x"_s} << u"a@x"_s;
        QTest::newRow("error value ends the list")
            << u"[adress]\r\nadr1=a@x\r\nadr2=error\r\nadr3=c@x\r\n"_s << QStringList{u"a@x"_s}
            << u"a@x"_s;
        QTest::newRow("empty value is an item") << u"[adress]\r\nadr1=\r\nadr2=b@x\r\n"_s
                                                << QStringList{QString(), u"b@x"_s} << QString();
        QTest::newRow("no section") << u"[other]\r\nadr1=a@x\r\n"_s << QStringList() << QString();
    }
    void fieldsFromDictionaries() {
        QFETCH(QString, section);
        QFETCH(QStringList, expected);
        QFETCH(QString, text);
        TestAppDir dir;
        writeIni(dir, section);
        TfoMain main(dir.path());
        QCOMPARE(items(main.DBComboBoxEh1), expected);
        QCOMPARE(main.DBComboBoxEh1->currentText(), text);
    }

    // A settings file that lacks the language section is left byte for byte as it was. The
    // captions then take whatever fallback the lookup gives: "error" for some, empty for others,
    // and the built-in "Send messages" for sbSave2.
    void existingFileIsNeverCompleted() {
        TestAppDir dir;
        const QString ini = u"[adress]\r\nadr1=a@x\r\n"_s;
        writeIni(dir, ini);
        TfoMain main(dir.path());
        QCOMPARE(readIni(dir), toAnsi(ini));
        QCOMPARE(main.CurrentLang, u"error"_s);
        QCOMPARE(main.lbSize->text(), u"error"_s);
        QCOMPARE(main.lbkb->text(), u"error"_s);
        QCOMPARE(main.lbTO->text(), QString());
        QCOMPARE(main.sbMax->toolTip(), QString());
        QCOMPARE(main.ErrMsg_IncorrectEmailTO, QString());
        QCOMPARE(main.sbSave2->text(), u"Send messages"_s);
    }

    // Every row picks DE as the default. A missing language section gives "error" for lbkb and an
    // empty lbTO. A missing key gives "error", and an empty value gives an empty caption. The last
    // row shows that the section name matches regardless of case and that padding and quotes
    // around the value are stripped.
    void loadLang_data() {
        QTest::addColumn<QString>("langSection");
        QTest::addColumn<QString>("lbkb");
        QTest::addColumn<QString>("lbTO");
        QTest::newRow("missing section")
            << u"[lang.fr]\r\nlbTO.caption=A\r\n"_s << u"error"_s << QString();
        QTest::newRow("missing kb key")
            << u"[lang.de]\r\nlbTO.caption=An\r\n"_s << u"error"_s << u"An"_s;
        QTest::newRow("empty kb value")
            << u"[lang.de]\r\nlbkb.caption=\r\nlbTO.caption=An\r\n"_s << QString() << u"An"_s;
        QTest::newRow("quoted and padded")
            << u"[LANG.DE]\r\n  lbkb.caption = \"KB\"  \r\n"_s << u"KB"_s << QString();
    }
    void loadLang() {
        QFETCH(QString, langSection);
        QFETCH(QString, lbkb);
        QFETCH(QString, lbTO);
        TestAppDir dir;
        writeIni(dir, u"[lang]\r\ndefault=DE\r\n"_s + langSection);
        TfoMain main(dir.path());
        QCOMPARE(main.CurrentLang, u"DE"_s);
        QCOMPARE(main.lbkb->text(), lbkb);
        QCOMPARE(main.lbTO->text(), lbTO);
    }

    // Attaching a 1.5 MB file fills the size line, so that line's translation can be checked too.
    void languageButtonAlternates() {
        TestAppDir dir;
        TfoMain main(dir.path());
        const QString file = writeFileOfSize(dir, u"one.bin"_s, 1572864);
        main.addAttachments({file});
        QVERIFY(main.sbLang->isVisibleTo(&main));

        main.sbLang->click();
        QCOMPARE(main.CurrentLang, u"RU"_s);
        QCOMPARE(main.sbLang->text(), u"RU"_s);
        QCOMPARE(main.lbTO->text(), u"Кому"_s);
        QVERIFY(main.lbAttachedFiles->text().startsWith(u"Размер присоединенных файлов - "_s));
        // The language change is saved to the settings file; a fresh IniStore reads it back from
        // disk.
        QCOMPARE(IniStore(dir.file(u"lorvane.ini"_s)).readString(u"lang"_s, u"default"_s, {}),
                 u"RU"_s);

        main.sbLang->click();
        QCOMPARE(main.CurrentLang, u"EN"_s);
        QCOMPARE(main.lbTO->text(), u"To"_s);
        QVERIFY(main.lbAttachedFiles->text().startsWith(u"Attached file size - "_s));
    }

    // Each expected restored position equals half the difference between the work area's size and
    // the 565×522 window, rounded down. At the bottom, (1024−565)/2 gives 229 and (738−522)/2
    // gives 108. On the left, (984−565)/2 gives 209 and (768−522)/2 gives 123.
    void maximiseAndRestore_data() {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("restored");
        QTest::newRow("task bar at the bottom")
            << QRect(0, 0, 1024, 738) << QRect(229, 108, 565, 522);
        QTest::newRow("task bar on the left")
            << QRect(40, 0, 984, 768) << QRect(209, 123, 565, 522);
    }
    void maximiseAndRestore() {
        QFETCH(QRect, workArea);
        QFETCH(QRect, restored);
        TestAppDir dir;
        TfoMain main(dir.path());
        // Replacing the workArea function lets the test set the screen space without depending on
        // the real display.
        main.workArea = [workArea] { return workArea; };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        main.sbMax->click();
        QCOMPARE(main.geometry(), workArea);
        QVERIFY(!main.WindowRestored);
        // The close button sits 20 pixels from the right edge of the maximised window.
        QCOMPARE(main.sbClose->x(), workArea.width() - 20);

        main.sbMax->click();
        QCOMPARE(main.geometry(), restored);
        QVERIFY(main.WindowRestored);
        const QList<QToolButton *> fromRight = {main.sbClose, main.sbMax, main.sbMini, main.sbInfo,
                                                main.sbHelp};
        for (int i = 0; i < fromRight.size(); ++i)
            QCOMPARE(fromRight[i]->x(), 565 - 20 * (i + 1));
        QCOMPARE(main.DBComboBoxEh1->geometry(), QRect(36, 28, 500, 19));
    }

    void dragging_data() {
        QTest::addColumn<QString>("handle");
        QTest::addColumn<int>("button");
        QTest::newRow("picture, left button") << u"Image3"_s << int(Qt::LeftButton);
        QTest::newRow("title, right button") << u"lbFormCaption"_s << int(Qt::RightButton);
    }
    // Both the picture and the title act as drag handles, for either the left or the right button.
    void dragging() {
        QFETCH(QString, handle);
        QFETCH(int, button);
        const auto mouseButton = Qt::MouseButton(button);
        TestAppDir dir;
        TfoMain main(dir.path());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *widget = main.findChild<QWidget *>(handle);
        QVERIFY(widget);
        const QPoint start = main.pos();

        // Moving without a button moves nothing.
        sendMouse(widget, QEvent::MouseMove, QPoint(30, 8), Qt::NoButton, Qt::NoButton);
        QCOMPARE(main.pos(), start);

        sendMouse(widget, QEvent::MouseButtonPress, QPoint(20, 6), mouseButton, mouseButton);
        // The press records the grab point in the handle's own coordinates, here (20, 6).
        QCOMPARE(main.GrabX, 20);
        QCOMPARE(main.GrabY, 6);
        sendMouse(widget, QEvent::MouseMove, QPoint(30, 11), Qt::NoButton, mouseButton);
        // Moving from (20, 6) to (30, 11) moves the window by the same offset, (10, 5).
        QCOMPARE(main.pos(), start + QPoint(10, 5));
        sendMouse(widget, QEvent::MouseButtonRelease, QPoint(20, 6), mouseButton, Qt::NoButton);
        sendMouse(widget, QEvent::MouseMove, QPoint(40, 20), Qt::NoButton, mouseButton);
        // After the release, a move that still claims a held button no longer drags, so the drag
        // state ends on release.
        QCOMPARE(main.pos(), start + QPoint(10, 5));
    }

    void deleteSelectedEntries_data() {
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Delete") << int(Qt::NoModifier);
        QTest::newRow("Shift+Delete") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier);
    }
    // Rows 1 and 3, captioned "2" and "4", are selected. Delete removes both whether it is pressed
    // alone or with Shift or Ctrl.
    void deleteSelectedEntries() {
        QFETCH(int, modifiers);
        TestAppDir dir;
        TfoMain main(dir.path());
        main.addAttachments({u"/a/1"_s, u"/a/2"_s, u"/a/3"_s, u"/a/4"_s, u"/a/5"_s});
        main.ListView1->item(1)->setSelected(true);
        main.ListView1->item(3)->setSelected(true);
        QTest::keyClick(main.ListView1, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(main.attachmentCaptions(), QStringList({u"1"_s, u"3"_s, u"5"_s}));
        // The /a/ paths do not exist, so the files that remain count as zero bytes.
        QVERIFY(main.lbAttachedFiles->text().endsWith(u" - 0.00 MB "_s));
    }

    void addingFilesAndTheSizeLine() {
        TestAppDir dir;
        TfoMain main(dir.path());
        // A fixed en_US locale makes the size line use a decimal point. The C locale is set back
        // at the end of the test.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString file = writeFileOfSize(dir, u"my file.bin"_s, 1572864);
        QStringList startDirs;
        Prompts::Hooks fileDialog;
        fileDialog.openFileNames = [&](const QString &start) {
            startDirs.append(start);
            // The dialog returns the same file twice. Both entries are kept, so the size line adds
            // 2 × 1.5 MB to give 3.00 MB.
            return QStringList{file, file};
        };
        Prompts::ScopedHooks hooks(fileDialog);
        main.sbFiles->click();
        QCOMPARE(main.attachmentCaptions(), QStringList({u"my file.bin"_s, u"my file.bin"_s}));
        QCOMPARE(main.attachmentPaths(), QStringList({file, file}));
        QCOMPARE(main.lbAttachedFiles->text(), u"Attached file size - 3.00 MB "_s);

        // The dialog reopens in the last folder; a vanished file counts as zero.
        QFile::remove(file);
        main.pnFilesClick();
        // The start folder of the reopened dialog is the folder of the last added file. dir.path()
        // evidently ends with a separator, which chopped(1) drops.
        QCOMPARE(startDirs.last(), dir.path().chopped(1));
        QCOMPARE(main.lbAttachedFiles->text(), u"Attached file size - 0.00 MB "_s);

        main.Deleteall1->trigger();
        // Deleteall1 empties the list completely, not just the selected rows.
        QCOMPARE(main.ListView1->count(), 0);
        QLocale::setDefault(QLocale::c());
    }

    void memoLinesAsShown() {
        TestAppDir dir;
        TfoMain main(dir.path());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The line is 60 × 5 − 1 = 299 characters, long enough to wrap into several rows in the
        // shown window.
        const QString longLine = u"word "_s.repeated(60).trimmed();
        main.Memo1->setPlainText(u"first\n"_s + longLine + u"\n\nlast\n"_s);
        const QStringList rows = main.memoDisplayedLines();
        // Besides "first", the empty row and "last", at least three rows must come from the
        // wrapped line.
        QVERIFY2(rows.size() > 5, qPrintable(rows.join(u'|')));
        QCOMPARE(rows.first(), u"first"_s);
        QCOMPARE(rows.last(), u"last"_s); // the empty last row is not carried
        QCOMPARE(rows.at(rows.size() - 2), QString());
        QString joined = rows.mid(1, rows.size() - 3).join(QString());
        // Spaces are removed before the wrapped rows are compared, because wrapping may drop the
        // spaces at line breaks.
        QCOMPARE(joined.remove(u' '), QString(longLine).remove(u' '));
    }

    // Only the three letter fields open their list on typing.
    void typingOpensTheDropDownList_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("opens");
        QTest::newRow("To") << u"DBComboBoxEh1"_s << true;
        QTest::newRow("Subj") << u"DBComboBoxEh2"_s << true;
        QTest::newRow("From") << u"DBComboBoxEh3"_s << true;
        QTest::newRow("Size") << u"DBComboBoxEh4"_s << false;
    }
    // The field is emptied and focused, then "2" is typed into its line edit. For the letter
    // fields QTRY_VERIFY waits for the typing popup to appear. For the size field, pending events
    // are processed first so that no popup can be missed.
    void typingOpensTheDropDownList() {
        QFETCH(QString, field);
        QFETCH(bool, opens);
        TestAppDir dir;
        TfoMain main(dir.path());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *combo = main.findChild<DropCombo *>(field);
        combo->setEditText(QString());
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), u"2"_s);
        if (opens) {
            QTRY_VERIFY(combo->typingPopup()->isVisible());
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
            QVERIFY(!combo->typingPopup() || !combo->typingPopup()->isVisible());
        }
        // Whether or not the popup opens, the typed text stays as it was, so opening the list does
        // not replace it.
        QCOMPARE(combo->currentText(), u"2"_s);
        QCOMPARE(combo->maxVisibleItems(), 10);
    }

    // Tab in the letter text goes on to the file list; no tab is typed.
    void tabGoesThroughTheFields() {
        TestAppDir dir;
        TfoMain main(dir.path());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(holdsFocus(&main, main.DBComboBoxEh1));
        const QList<QWidget *> order = {main.DBComboBoxEh2, main.DBComboBoxEh3, main.DBComboBoxEh4,
                                        main.Memo1, main.ListView1};
        for (QWidget *next : order) {
            // Each Tab goes to the widget that holds the focus at that moment, so this checks the
            // real tab order rather than a chain the test builds itself.
            QTest::keyClick(main.focusWidget(), Qt::Key_Tab);
            QVERIFY2(holdsFocus(&main, next), qPrintable(next->objectName()));
        }
        // The text is still the single line break it started with, so Tab inserted nothing into
        // Memo1.
        QCOMPARE(main.Memo1->toPlainText(), u"\n"_s);
    }

    // The About window and open editors leave the screen with the main window
    // and come back with it; a closed editor stays closed.
    void minimiseTakesTheSecondaryWindows() {
        TestAppDir dir;
        TfoMain main(dir.path());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Opens About and both dictionary editors, then closes the From editor, so both an open
        // and a closed secondary window are tested.
        main.sbInfoClick();
        main.sbDicToClick();
        main.sbDicFromClick();
        main.foIniEditFrom->sbCloseClick();

        main.sbMini->click();
        QVERIFY(main.isMinimized());
        QVERIFY(main.foAbout->isMinimized());
        QVERIFY(main.foIniEditTo->isMinimized());
        QVERIFY(!main.foIniEditFrom->isVisible());

        // Only the main window is restored here; the open secondary windows must come back with
        // it.
        main.showNormal();
        for (QWidget *window :
             {static_cast<QWidget *>(main.foAbout), static_cast<QWidget *>(main.foIniEditTo)}) {
            QVERIFY(window->isVisible());
            QVERIFY(!window->isMinimized());
        }
        QVERIFY(!main.foIniEditFrom->isVisible());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
