// The Windows keyring: a password remembered in the Credential Manager is read
// back as written (Cyrillic included), one per user and host, and forgotten.
#include "platform/Keyring.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestCredentials : public QObject {
    Q_OBJECT

  private slots:
    void remembersReadsAndForgets() {
        Keyring &store = keyring();
        const QString host = u"relay.test.invalid"_s;
        store.forget(u"alice"_s, host);
        QCOMPARE(store.read(u"alice"_s, host).password, std::nullopt);
        QVERIFY(store.read(u"alice"_s, host).unavailable.isEmpty());

        QVERIFY(store.remember(u"alice"_s, host, u"пароль и 'кавычки'"_s));
        QVERIFY(store.remember(u"bob"_s, host, u"other"_s));
        QCOMPARE(store.read(u"alice"_s, host).password, std::optional(u"пароль и 'кавычки'"_s));
        QCOMPARE(store.read(u"bob"_s, host).password, std::optional(u"other"_s));

        store.forget(u"alice"_s, host);
        QCOMPARE(store.read(u"alice"_s, host).password, std::nullopt);
        QCOMPARE(store.read(u"bob"_s, host).password, std::optional(u"other"_s));
        store.forget(u"bob"_s, host);
    }
};

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
