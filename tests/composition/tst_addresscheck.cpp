#include "composition/AddressCheck.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestAddressCheck : public QObject {
    Q_OBJECT
  private slots:
    void outwardForm_data();
    void outwardForm();
};

void TestAddressCheck::outwardForm_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");

    QTest::newRow("plain address") << u"ann@example.com"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("no @") << u"ann.example.com"_s << false;
    QTest::newRow("just @") << u"@"_s << true;
    QTest::newRow("two @ in a row") << u"a@@b"_s << true;
    QTest::newRow("blanks") << u"a n n @ x"_s << true;
    QTest::newRow("two addresses, comma") << u"a@x.com, b@y.com"_s << true;
    QTest::newRow("two addresses, semicolon") << u"a@x.com;b@y.com"_s << true;
    QTest::newRow("angle brackets") << u"Ann <ann@x.com>"_s << true;
    QTest::newRow("display name in double quotes") << u"\"Ann\" <ann@x.com>"_s << false;
    QTest::newRow("ends with !") << u"ann@x.com!"_s << false;
    QTest::newRow("backslash") << u"ann\\b@x.com"_s << false;
    QTest::newRow("number sign") << u"a#b@x.com"_s << false;
    QTest::newRow("dollar") << u"a$b@x.com"_s << false;
    QTest::newRow("percent") << u"a%b@x.com"_s << false;
    QTest::newRow("ampersand") << u"a&b@x.com"_s << false;
    QTest::newRow("left parenthesis") << u"a(b@x.com"_s << false;
    QTest::newRow("right parenthesis") << u"a)b@x.com"_s << false;
    QTest::newRow("slash") << u"a/b@x.com"_s << false;
    QTest::newRow("Cyrillic") << u"почта@пример.рф"_s << true;
}

void TestAddressCheck::outwardForm() {
    QFETCH(QString, text);
    QFETCH(bool, passes);
    QCOMPARE(looksLikeAddress(text), passes);
}

QTEST_GUILESS_MAIN(TestAddressCheck)
#include "tst_addresscheck.moc"
