// The e-mail domain rule that picks the account set-up sheet for a demo workspace.
#include "onboarding/email_domain.h"

#include <QtTest>

// Table-driven checks of emailDomain and isWorkEmailAddress over the same addresses, plus a check
// on the free-mail list itself.
class EmailDomainTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void domains_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("domain"); // empty: none
        QTest::addColumn<bool>("work");
        QTest::newRow("work address") << "dana@globex.example" << "globex.example" << true;
        QTest::newRow("letter case kept") << "Dana@Globex.Example" << "Globex.Example" << true;
        QTest::newRow("free mail") << "dana@gmail.com" << "gmail.com" << false;
        QTest::newRow("free mail in capitals") << "dana@GMAIL.COM" << "GMAIL.COM" << false;
        // A doubled at sign still yields the domain, while three non-empty pieces in the next row
        // yield none.
        QTest::newRow("doubled at sign") << "dana@@globex.example" << "globex.example" << true;
        QTest::newRow("three pieces") << "a@b@c.example" << "" << false;
        QTest::newRow("no at sign") << "dana.globex.example" << "" << false;
        QTest::newRow("leading at sign") << "@globex.example" << "" << false;
        QTest::newRow("trailing at sign") << "dana@" << "" << false;
        // Blanks are not trimmed: the leading space stays in the domain, and the address still
        // counts as work.
        QTest::newRow("blanks kept") << "dana@ globex.example" << " globex.example" << true;
    }

    void domains()
    {
        QFETCH(QString, address);
        QFETCH(QString, domain);
        QFETCH(bool, work);
        // value_or maps a missing domain to the empty string, and the next check tells that apart
        // from an empty domain that is present.
        QCOMPARE(emailDomain(address).value_or(QString()), domain);
        QCOMPARE(emailDomain(address).has_value(), !domain.isEmpty());
        // The free-mail rows expect the work test to ignore letter case even though the returned
        // domain keeps it.
        QCOMPARE(isWorkEmailAddress(address), work);
    }

    void fourteenLowerCaseFreeMailDomains()
    {
        QCOMPARE(personalEmailDomains().size(), 14);
        // Each listed domain must equal its own lower-case form.
        for (const QString &domain : personalEmailDomains())
            QCOMPARE(domain, domain.toLower());
    }
};

QTEST_GUILESS_MAIN(EmailDomainTest)
#include "tst_email_domain.moc"
