// The password prompt: a masked field with the focus, Enter and Escape, and
// a Remember box that says why it is off when no keyring can keep the password.
#include "PromptKeys.h"
#include "widgets/Prompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Registering the optional answer type lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(std::optional<Prompts::PasswordAnswer>)

class TestPasswordPrompt : public QObject {
    Q_OBJECT
  private slots:
    // With an empty second argument no keyring problem is shown, so only the focus, masking,
    // default state and label are checked. The prompt's label is the first QLabel that findChild
    // returns.
    void opensWithTheFocusInAMaskedField() {
        PasswordPrompt prompt(u"Password for alice at mail.example.com"_s, QString(), nullptr);
        prompt.show();

        QCOMPARE(focusOnOpening(&prompt), prompt.edPassword);
        QCOMPARE(prompt.edPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(prompt.edPassword->text(), QString());
        QVERIFY(!prompt.cbRemember->isChecked());
        QCOMPARE(prompt.findChild<QLabel *>()->text(), u"Password for alice at mail.example.com"_s);
    }

    // The Escape row ticks Remember yet expects no answer, so a cancelled prompt returns nothing
    // whatever the box says.
    void keys_data() {
        QTest::addColumn<bool>("tickRemember");
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<Prompts::PasswordAnswer>>("answer");
        const QString typed = u"app pass-word 42"_s;
        QTest::newRow("Enter") << false << int(Qt::Key_Return)
                               << std::optional(Prompts::PasswordAnswer{typed, false});
        QTest::newRow("keypad Enter")
            << false << int(Qt::Key_Enter) << std::optional(Prompts::PasswordAnswer{typed, false});
        QTest::newRow("Remember ticked, Enter")
            << true << int(Qt::Key_Return) << std::optional(Prompts::PasswordAnswer{typed, true});
        QTest::newRow("Escape") << true << int(Qt::Key_Escape)
                                << std::optional<Prompts::PasswordAnswer>();
    }

    // Typed into the field with the focus, through the seam the send dialog asks.
    void keys() {
        QFETCH(bool, tickRemember);
        QFETCH(int, key);
        QFETCH(std::optional<Prompts::PasswordAnswer>, answer);
        // This stays false if the hook never runs, so the check after askPassword fails in that
        // case too.
        bool focusInField = false;
        AtEachPrompt typing([&](PasswordPrompt *prompt) {
            QWidget *focus = focusOnOpening(prompt);
            focusInField = focus == prompt->edPassword;
            if (!focusInField)
                return prompt->reject();
            QTest::keyClicks(focus, u"app pass-word 42"_s);
            if (tickRemember)
                QTest::keyClick(prompt->cbRemember, Qt::Key_Space);
            QTest::keyClick(focus, Qt::Key(key));
        });

        const std::optional<Prompts::PasswordAnswer> given =
            Prompts::askPassword(nullptr, u"Password for alice at mail.example.com"_s, QString());

        QVERIFY(focusInField);
        // Whether an answer exists is compared first; its fields are compared only when one is
        // expected.
        QCOMPARE(given.has_value(), answer.has_value());
        if (answer) {
            QCOMPARE(given->password, answer->password);
            QCOMPARE(given->remember, answer->remember);
        }
    }

    void rememberBox_data() {
        QTest::addColumn<QString>("unavailable");
        QTest::newRow("a keyring answers") << QString();
        QTest::newRow("no keyring")
            << u"No keyring is available to remember the password. The system says: "
               "Could not connect: No such file or directory"_s;
    }

    // The Remember box is enabled only when the reason text is empty. Otherwise the tooltip
    // carries that reason word for word.
    void rememberBox() {
        QFETCH(QString, unavailable);
        PasswordPrompt prompt(u"Password for alice at mail.example.com"_s, unavailable, nullptr);
        QCOMPARE(prompt.cbRemember->isEnabled(), unavailable.isEmpty());
        if (!unavailable.isEmpty())
            QCOMPARE(prompt.cbRemember->toolTip(), unavailable);
    }
};

QTEST_MAIN(TestPasswordPrompt)
#include "tst_passwordprompt.moc"
