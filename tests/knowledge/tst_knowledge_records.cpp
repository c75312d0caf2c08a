// Knowledge items as the backend reports them: strict decoding, the creator as one value, writing.
#include "knowledge/knowledge_item.h"
#include "support/api_fixture.h"
#include "support/decode_outcome.h"

#include <QtTest>

namespace {

QJsonArray fixtureItems()
{
    // Each call builds a new array, so an item one test edits never reaches another test or data
    // row.
    return QJsonDocument::fromJson(apiFixture(QStringLiteral("knowledge_items.json"))).array();
}

// The first item of the fixture with one key replaced (or removed when the value is none).
QByteArray itemWith(const QString &key, const std::optional<QJsonValue> &value)
{
    // Item 0 is the fixture item with a user creator and no last modifier, so each row below
    // changes just one thing from a known valid item.
    QJsonObject item = fixtureItems().at(0).toObject();
    // An empty optional removes the key, which tests the required-key errors. QJsonValue() inserts
    // an explicit null instead, so "absent" and "null" give different cases.
    if (value)
        item.insert(key, *value);
    else
        item.remove(key);
    return QJsonDocument(item).toJson();
}

QJsonObject userObject()
{
    // A complete user object taken from the fixture, for rows that need a valid user to put into a
    // creator or modifier field.
    return fixtureItems().at(0).toObject().value(QStringLiteral("created_by")).toObject();
}

// One message covers every creator value that is neither the exact string 'platform' nor a
// complete user object, whatever its JSON type.
const QString kCreatorMismatch = QStringLiteral("Type mismatch at created_by: expected either User object or 'platform' string");

} // namespace

class KnowledgeRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureDecodes()
    {
        const DecodeOutcome<QList<KnowledgeItem>> outcome =
            decodeOutcome<QList<KnowledgeItem>>(apiFixture(QStringLiteral("knowledge_items.json")));
        // An empty error means the decode succeeded, so the value can be dereferenced on the next
        // line.
        QCOMPARE(outcome.error, QString());
        const QList<KnowledgeItem> &items = *outcome.value;
        // The fixture holds exactly four items, and the checks below use indexes 0 to 3.
        QCOMPARE(items.size(), 4);

        const KnowledgeItem &pricing = items.at(0);
        QCOMPARE(pricing.id, QUuid(QStringLiteral("5f0c2d1e-8a4b-4c3d-9e2f-1a7b6c5d4e01")));
        QCOMPARE(pricing.type, KnowledgeItemType::file);
        QCOMPARE(pricing.knowledgeSource, KnowledgeSource::userUploaded);
        QVERIFY(!pricing.createdBy.isPlatform());
        QCOMPARE(pricing.createdBy.user()->email, QStringLiteral("ana.lopez@northwind.example"));
        // Six fractional digits and no zone: read as UTC.
        QCOMPARE(pricing.createdAt, QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 123), QTimeZone::utc()));
        // Optional fields the fixture leaves out decode as empty optionals rather than failing.
        QVERIFY(!pricing.lastModifiedBy);
        QVERIFY(!pricing.lastModifiedAt);
        QVERIFY(!pricing.categoryName);
        QVERIFY(!pricing.subUrls);
        QCOMPARE(pricing.filePath, std::optional<QString>(QStringLiteral("pricing-sheet-2025.pdf")));
        QVERIFY(pricing.contextFiles.isEmpty());

        const KnowledgeItem &docs = items.at(1);
        // The platform form is accepted for both the creator and the last modifier.
        QVERIFY(docs.createdBy.isPlatform());
        QVERIFY(docs.lastModifiedBy && docs.lastModifiedBy->isPlatform());
        QCOMPARE(docs.description, std::optional<QString>(QString())); // present and empty
        QCOMPARE(docs.baseUrl, std::optional<QString>(QStringLiteral("https://docs.northwind.example/pulse")));
        QVERIFY(docs.discoverSubUrls);
        QCOMPARE(docs.subUrls->size(), 2);
        QCOMPARE(docs.contextFiles.size(), 1);
        QCOMPARE(docs.contextFiles.at(0).filePath, QStringLiteral("context/setup.html"));
        QVERIFY(!docs.contextFiles.at(0).description);

        QVERIFY(!items.at(2).subUrls); // null
        QCOMPARE(items.at(2).knowledgeSource, KnowledgeSource::platformGenerated);
        QCOMPARE(items.at(3).knowledgeSource, KnowledgeSource::initialSalesPlaybook);
    }

    void itemDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        // A user without its email no longer decodes as a user, so it must be rejected like any
        // other wrong creator value.
        QJsonObject incompleteUser = userObject();
        incompleteUser.remove(QStringLiteral("email"));

        QTest::newRow("platform creator") << itemWith(QStringLiteral("created_by"), QJsonValue(QStringLiteral("platform"))) << QString();
        // The platform match is case-sensitive: "Platform" fails with the same message as a number
        // or an unknown word.
        QTest::newRow("capitalised platform")
            << itemWith(QStringLiteral("created_by"), QJsonValue(QStringLiteral("Platform"))) << kCreatorMismatch;
        QTest::newRow("other text creator")
            << itemWith(QStringLiteral("created_by"), QJsonValue(QStringLiteral("system"))) << kCreatorMismatch;
        QTest::newRow("number creator") << itemWith(QStringLiteral("created_by"), QJsonValue(7)) << kCreatorMismatch;
        // The error names created_by with the either-or mismatch, not the missing email key inside
        // it.
        QTest::newRow("incomplete user creator") << itemWith(QStringLiteral("created_by"), incompleteUser) << kCreatorMismatch;
        // A null creator reports a missing value, not a type mismatch, because null is checked
        // before the either-or choice.
        QTest::newRow("null creator") << itemWith(QStringLiteral("created_by"), QJsonValue())
                                      << QStringLiteral("Value not found at created_by: expected a value");
        QTest::newRow("other text modifier")
            << itemWith(QStringLiteral("last_modified_by"), QJsonValue(QStringLiteral("admin")))
            << QStringLiteral("Type mismatch at last_modified_by: expected either User object or 'platform' string");
        QTest::newRow("user modifier") << itemWith(QStringLiteral("last_modified_by"), userObject()) << QString();
        QTest::newRow("upper-case type") << itemWith(QStringLiteral("type"), QJsonValue(QStringLiteral("URL")))
                                         << QStringLiteral("Data corrupted at type: not one of the accepted values");
        QTest::newRow("unknown source") << itemWith(QStringLiteral("knowledge_source"), QJsonValue(QStringLiteral("imported")))
                                        << QStringLiteral("Data corrupted at knowledge_source: not one of the accepted values");
        // discover_sub_urls and context_files must be present even though several other fields may
        // be absent.
        QTest::newRow("no discovery flag") << itemWith(QStringLiteral("discover_sub_urls"), std::nullopt)
                                           << QStringLiteral("Key not found at discover_sub_urls");
        QTest::newRow("no context files") << itemWith(QStringLiteral("context_files"), std::nullopt)
                                          << QStringLiteral("Key not found at context_files");
        // An empty sub URL list is valid and decodes as present but empty (see decodedCreators),
        // unlike the null list on item 2.
        QTest::newRow("empty sub urls") << itemWith(QStringLiteral("sub_urls"), QJsonArray()) << QString();
        QTest::newRow("unreadable date") << itemWith(QStringLiteral("created_at"), QJsonValue(QStringLiteral("yesterday")))
                                         << QStringLiteral("Data corrupted at created_at: not a date in a supported format");
        // A non-UUID id fails the whole item rather than decoding to a null UUID.
        QTest::newRow("bad id") << itemWith(QStringLiteral("id"), QJsonValue(QStringLiteral("42")))
                                << QStringLiteral("Data corrupted at id: not a UUID");
    }

    void itemDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const DecodeOutcome<KnowledgeItem> outcome = decodeOutcome<KnowledgeItem>(json);
        // Rows that should decode expect QString(), so the same comparison covers both success and
        // the exact failure text.
        QCOMPARE(outcome.error, error);
    }

    // What became of the item's text is plain text: a value this app does not know reads as
    // neither being read nor failed, and never fails the reply.
    void readingOutcome_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("beingRead");
        QTest::addColumn<bool>("failed");
        // An absent status and a null status read the same way, with neither flag set.
        QTest::newRow("absent") << itemWith(QStringLiteral("indexing_status"), std::nullopt) << false << false;
        QTest::newRow("null") << itemWith(QStringLiteral("indexing_status"), QJsonValue()) << false << false;
        QTest::newRow("pending") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("pending")))
                                 << true << false;
        QTest::newRow("indexed") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("indexed")))
                                 << false << false;
        // Known values other than pending, failed and refused set neither flag.
        QTest::newRow("cut") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("cut"))) << false
                             << false;
        QTest::newRow("failed") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("failed")))
                                << false << true;
        QTest::newRow("refused") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("refused")))
                                 << false << true;
        // An unknown status still decodes, and simply sets neither flag.
        QTest::newRow("unknown") << itemWith(QStringLiteral("indexing_status"), QJsonValue(QStringLiteral("archived")))
                                 << false << false;
    }

    void readingOutcome()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, beingRead);
        QFETCH(bool, failed);
        const DecodeOutcome<KnowledgeItem> outcome = decodeOutcome<KnowledgeItem>(json);
        // Every row must decode without error. This is what shows that no status value fails the
        // reply.
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.value->isBeingRead(), beingRead);
        QCOMPARE(outcome.value->readingFailed(), failed);
    }

    void decodedCreators()
    {
        // These checks look at the decoded values themselves, not only at whether the decode
        // raised an error.
        const auto platform = decodeOutcome<KnowledgeItem>(itemWith(QStringLiteral("created_by"), QJsonValue(QStringLiteral("platform"))));
        QVERIFY(platform.value->createdBy.isPlatform());
        const auto modifier = decodeOutcome<KnowledgeItem>(itemWith(QStringLiteral("last_modified_by"), userObject()));
        QCOMPARE(modifier.value->lastModifiedBy->user()->firstName, std::optional<QString>(QStringLiteral("Ana")));
        const auto emptyList = decodeOutcome<KnowledgeItem>(itemWith(QStringLiteral("sub_urls"), QJsonArray()));
        // The pointer check and the emptiness check together tell an empty list apart from a
        // missing one.
        QVERIFY(emptyList.value->subUrls && emptyList.value->subUrls->isEmpty());
    }

    void oneBadItemFailsTheList()
    {
        QJsonArray items = fixtureItems();
        QJsonObject broken = items.at(2).toObject();
        // Only item 2 gets an unaccepted type. The other three stay valid.
        broken.insert(QStringLiteral("type"), QStringLiteral("folder"));
        items.replace(2, broken);
        const auto outcome = decodeOutcome<QList<KnowledgeItem>>(QJsonDocument(items).toJson());
        QVERIFY(!outcome.value);
        // Whole-list decoding stops at the first bad item, returns no value, and puts the array
        // index before the key in the error path.
        QCOMPARE(outcome.error, QStringLiteral("Data corrupted at [2].type: not one of the accepted values"));
    }

    void writingKeepsTheKeysAndLeavesAbsentOnesOut()
    {
        // Dereferencing without a check relies on the fixture decoding cleanly, which
        // fixtureDecodes asserts.
        const QList<KnowledgeItem> items = *decodeOutcome<QList<KnowledgeItem>>(apiFixture(QStringLiteral("knowledge_items.json"))).value;
        const QJsonObject pricing = toJsonValue(items.at(0)).toObject();
        // The UUID is written with upper-case hex, so its text differs from the lower-case fixture
        // string even though the UUID is the same.
        QCOMPARE(pricing.value(QStringLiteral("id")).toString(), QStringLiteral("5F0C2D1E-8A4B-4C3D-9E2F-1A7B6C5D4E01"));
        QCOMPARE(pricing.value(QStringLiteral("created_by")).toObject().value(QStringLiteral("email")).toString(),
                 QStringLiteral("ana.lopez@northwind.example"));
        // Optionals with no value are left out of the written object instead of being written as
        // null.
        for (const char *absent : {"category_name", "last_modified_by", "last_modified_at", "base_url", "sub_urls"})
            QVERIFY2(!pricing.contains(QLatin1String(absent)), absent);
        // context_files is required when reading, so an empty list is still written as an empty
        // array.
        QCOMPARE(pricing.value(QStringLiteral("context_files")).toArray().size(), 0);
        const QJsonObject docs = toJsonValue(items.at(1)).toObject();
        // A platform creator is written back as the bare string, the same form the decoder
        // accepts.
        QCOMPARE(docs.value(QStringLiteral("created_by")).toString(), QStringLiteral("platform"));
        QCOMPARE(docs.value(QStringLiteral("type")).toString(), QStringLiteral("url"));

        // What is written reads back the same.
        const auto again = decodeOutcome<KnowledgeItem>(toJsonText(items.at(1)));
        QCOMPARE(again.error, QString());
        QCOMPARE(again.value->subUrls, items.at(1).subUrls);
        QCOMPARE(again.value->lastModifiedAt, items.at(1).lastModifiedAt);
    }

    void enumerations()
    {
        // allCases lists the cases in this order: url first, then file.
        QCOMPARE(allCases<KnowledgeItemType>(), (QList<KnowledgeItemType>{KnowledgeItemType::url, KnowledgeItemType::file}));
        QCOMPARE(rawValue(KnowledgeSource::initialSalesPlaybook), QStringLiteral("initial_sales_playbook"));
        // Raw-value lookup is case-sensitive, which matches the decoding rows that reject
        // upper-case values.
        QCOMPARE(fromRawValue<KnowledgeSource>(QStringLiteral("User_Uploaded")), std::nullopt);
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(KnowledgeRecordsTest)
#include "tst_knowledge_records.moc"
