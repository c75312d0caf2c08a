// User and company records.
#include "api/company.h"
#include "api/user.h"
#include "support/api_fixture.h"
#include "support/decode_outcome.h"

#include <QtTest>

namespace {

// Checks how User and Company records are decoded from JSON, how names are formatted, how records
// compare and how they are written back out. Each *_data slot fills a table of inputs and expected
// results, and its paired slot decodes every row through decodeOutcome. It then compares the error
// text, where an empty string means success, and checks the decoded fields. Fixture files from
// apiFixture supply fuller payloads. The encoding test checks which keys are written, their order,
// and that a company is unchanged after writing and reading it back.
const char *const kUserId = "a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e";

// Builds a user object from the three required members (id, email and role), then adds the extra
// members after a comma; an empty argument yields only the required three, as in the "minimal"
// row.
QByteArray userJson(const QByteArray &members)
{
    return QByteArray(R"({"id": ")") + kUserId + R"(", "email": "e@x.io", "role": "company_user")"
        + (members.isEmpty() ? QByteArray() : ", " + members) + "}";
}

// Maps a null pointer to an absent optional and any other pointer, even one to an empty string, to
// a present QString, so a missing name stays distinct from an empty one.
std::optional<QString> text(const char *value)
{
    return value ? std::optional<QString>(QString::fromUtf8(value)) : std::nullopt;
}

} // namespace

class UserCompanyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userDecoding_data();
    void userDecoding();
    void names_data();
    void names();
    void userFixtures();
    void companyDecoding_data();
    void companyDecoding();
    void companyEquality();
    void encoding();
};

void UserCompanyTest::userDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: decodes

    QTest::newRow("minimal") << userJson({}) << QString();
    QTest::newRow("unknown keys ignored") << userJson(R"("extra": {"a": 1})") << QString();
    // Rows written out in full drop or alter one required member; each expected message gives the
    // kind of error followed by the key where it happened.
    QTest::newRow("missing email") << QByteArray(R"({"id": "a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e", "role": "company_user"})")
                                   << "Key not found at email";
    QTest::newRow("null email") << QByteArray(R"({"id": "a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e", "email": null, "role": "company_user"})")
                                << "Value not found at email: expected a value";
    QTest::newRow("missing role") << QByteArray(R"({"id": "a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e", "email": "e@x.io"})")
                                  << "Key not found at role";
    // Role matching is case-sensitive, so the same word in other letter case is rejected as
    // corrupted data.
    QTest::newRow("role other case") << QByteArray(R"({"id": "a1c3e5f7-2b4d-4f6a-8c0e-1d3f5a7b9c2e", "email": "e", "role": "Company_User"})")
                                     << "Data corrupted at role: not one of the accepted values";
    QTest::newRow("bad id") << QByteArray(R"({"id": "42", "email": "e", "role": "company_user"})")
                            << "Data corrupted at id: not a UUID";
    QTest::newRow("bad company_id") << userJson(R"("company_id": "nope")") << "Data corrupted at company_id: not a UUID";
    QTest::newRow("first_name number") << userJson(R"("first_name": 3)") << "Type mismatch at first_name: expected a string";
}

void UserCompanyTest::userDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const DecodeOutcome<User> outcome = decodeOutcome<User>(json);
    QCOMPARE(outcome.error, error);
    // Failing rows stop after the error check; every row that succeeds uses kUserId and the
    // company_user role, so both can be checked here.
    if (!outcome.value)
        return;
    const User &user = *outcome.value;
    QCOMPARE(user.id, QUuid::fromString(QLatin1String(kUserId)));
    QCOMPARE(user.role, UserRole::companyUser);
}

void UserCompanyTest::names_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("displayName");

    // A default QByteArray is null, which names() turns into an absent name, while QByteArray("")
    // is present but empty; the rows rely on that difference.
    const QByteArray absent;
    QTest::newRow("both") << QByteArray("Ana") << QByteArray("López") << "Ana López" << "Ana López";
    QTest::newRow("first only") << QByteArray("Ana") << absent << "Ana" << "Ana";
    QTest::newRow("last only") << absent << QByteArray("López") << "López" << "López";
    QTest::newRow("neither") << absent << absent << "e@x.io" << "e@x.io";
    QTest::newRow("first empty, last absent") << QByteArray("") << absent << "" << "e@x.io";
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << " " << " ";
    QTest::newRow("last empty") << QByteArray("Ana") << QByteArray("") << "Ana " << "Ana ";
    QTest::newRow("not trimmed") << QByteArray(" Ana") << QByteArray("Lo ") << " Ana Lo " << " Ana Lo ";
}

void UserCompanyTest::names()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, last);
    QFETCH(QString, fullName);
    QFETCH(QString, displayName);
    User user;
    user.email = QStringLiteral("e@x.io");
    user.firstName = text(first.isNull() ? nullptr : first.constData());
    user.lastName = text(last.isNull() ? nullptr : last.constData());
    QCOMPARE(user.fullName(), fullName);
    QCOMPARE(user.displayName(), displayName);
}

void UserCompanyTest::userFixtures()
{
    // This fixture has null for every optional member; they decode as absent, so the display name
    // falls back to the email.
    const User bare = JsonReader::parse(apiFixture(QStringLiteral("user_null_optionals.json"))).decode<User>();
    QVERIFY(!bare.companyId && !bare.firstName && !bare.lastName && !bare.workRole);
    QCOMPARE(bare.displayName(), QStringLiteral("sam.rivera@example.com"));

    const JsonObjectReader reply = JsonReader::parse(apiFixture(QStringLiteral("user_and_company.json"))).object();
    const User user = reply.get<User>(QStringLiteral("user"));
    QCOMPARE(user.role, UserRole::companyAdmin);
    QCOMPARE(user.fullName(), QStringLiteral("Ana López"));
    QCOMPARE(user.workRole, QStringLiteral("Account Executive"));
    // QUuid::fromString accepts either letter case, so this uppercase literal matches the
    // fixture's id whatever case the fixture uses.
    QCOMPARE(user.companyId, QUuid::fromString(QLatin1String("0B7E4C2A-5D1F-4A8E-9C3B-6F2E8D1A7B90")));
    const Company company = reply.get<Company>(QStringLiteral("company"));
    QCOMPARE(company.type, CompanyType::demoSandbox);
    QVERIFY(company.pricingPlan.isEnterprise());
    // QList equality depends on order, so this also checks that features keep the fixture's order.
    QCOMPARE(company.enabledFeatures,
             (QList<CompanyFeature>{CompanyFeature::disableDesktopKnowledgeView, CompanyFeature::multipleProducts}));
}

void UserCompanyTest::companyDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    const QByteArray head = R"({"id": "0b7e4c2a-5d1f-4a8e-9c3b-6f2e8d1a7b90", "name": "N", )";
    QTest::newRow("empty features") << head + R"("type": "demo", "pricing_plan": "free", "enabled_features": []})" << QString();
    // Any text is accepted as pricing_plan, not just a fixed set of names; only a non-string value
    // fails.
    QTest::newRow("any plan") << head + R"("type": "single_user", "pricing_plan": "Team-2027", "enabled_features": []})" << QString();
    QTest::newRow("missing features") << head + R"("type": "demo", "pricing_plan": "free"})" << "Key not found at enabled_features";
    QTest::newRow("null features") << head + R"("type": "demo", "pricing_plan": "free", "enabled_features": null})"
                                   << "Value not found at enabled_features: expected a value";
    QTest::newRow("unknown type") << head + R"("type": "enterprise", "pricing_plan": "free", "enabled_features": []})"
                                  << "Data corrupted at type: not one of the accepted values";
    QTest::newRow("plan not text") << head + R"("type": "demo", "pricing_plan": 3, "enabled_features": []})"
                                   << "Type mismatch at pricing_plan: expected a string";
    // The index in the key path shows that an error inside an array names the failing element,
    // here the second one.
    QTest::newRow("unknown feature (fixture)") << apiFixture(QStringLiteral("company_unknown_feature.json"))
                                               << "Data corrupted at enabled_features[1]: not one of the accepted values";
}

void UserCompanyTest::companyDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    const DecodeOutcome<Company> outcome = decodeOutcome<Company>(json);
    QCOMPARE(outcome.error, error);
    if (!outcome.value)
        return;
    const Company &company = *outcome.value;
    // Every row that decodes uses a non-enterprise plan name, so isEnterprise must be false.
    QVERIFY(!company.pricingPlan.isEnterprise());
}

void UserCompanyTest::companyEquality()
{
    const QByteArray json = R"({"id": "0b7e4c2a-5d1f-4a8e-9c3b-6f2e8d1a7b90", "name": "N", "type": "demo",
        "pricing_plan": "free", "enabled_features": ["multiple_products", "disable_desktop_knowledge_view"]})";
    // Two separate parses of the same text must compare equal, so equality looks at content rather
    // than identity.
    const Company a = JsonReader::parse(json).decode<Company>();
    const Company b = JsonReader::parse(json).decode<Company>();
    QVERIFY(a == b);
    Company changed = b;
    changed.name = QStringLiteral("n");
    QVERIFY(a != changed);
    changed = b;
    changed.pricingPlan = PricingPlan::enterprise();
    QVERIFY(a != changed);
    changed = b;
    // Reversing the two features makes the records unequal, so feature lists are compared in
    // order, not as sets.
    std::reverse(changed.enabledFeatures.begin(), changed.enabledFeatures.end());
    QVERIFY(a != changed);
}

void UserCompanyTest::encoding()
{
    User user = JsonReader::parse(userJson(R"("first_name": "Ana", "last_name": null)")).decode<User>();
    const QJsonObject written = toJsonValue(user).toObject();
    // The id is written in uppercase, so it is compared with the uppercased input.
    QCOMPARE(written.value(QStringLiteral("id")).toString(), QString::fromLatin1(kUserId).toUpper());
    // QJsonObject::keys sorts the keys. last_name, decoded from null, and company_id, which was
    // never given, are absent, so neither is written.
    QCOMPARE(written.keys(), (QStringList{QStringLiteral("email"), QStringLiteral("first_name"), QStringLiteral("id"),
                                          QStringLiteral("role")}));
    const Company company = JsonReader::parse(apiFixture(QStringLiteral("user_and_company.json"))).object().get<Company>(QStringLiteral("company"));
    // Writing the company to a JSON value and decoding it again must give an equal record.
    QCOMPARE(JsonReader(toJsonValue(company)).decode<Company>(), company);
    // Keys in the table's order, not sorted.
    QCOMPARE(toJsonText(user), QByteArray(R"({"id":")") + QByteArray(kUserId).toUpper()
                                   + QByteArray(R"(","email":"e@x.io","role":"company_user","first_name":"Ana"})"));
}

QTEST_GUILESS_MAIN(UserCompanyTest)
#include "tst_user_company.moc"
