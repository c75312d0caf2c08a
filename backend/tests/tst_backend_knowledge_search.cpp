#include "accounts/user_directory.h"
#include "documents/markdown_reader.h"
#include "knowledge/knowledge_search.h"
#include "knowledge/knowledge_store.h"
#include "meetings/meeting_store.h"
#include "storage/database.h"

#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace {

// A database of its own with two companies, each with a user.
struct SearchFixture {
    QTemporaryDir directory;
    Database database{directory.filePath(QStringLiteral("search.sqlite"))};
    UserDirectory users{database};
    MeetingStore meetings{database};
    KnowledgeStore items{database};
    KnowledgeSearch search{database};
    QString company =
        users.addCompany({QStringLiteral("Acme"), QStringLiteral("organization"), QStringLiteral("business"), {}});
    QString other =
        users.addCompany({QStringLiteral("Other"), QStringLiteral("organization"), QStringLiteral("business"), {}});
    QString user =
        users.addUser({QStringLiteral("a@acme.example"), QStringLiteral("company_admin"), company, {}, {}, {}});

    QString addMeeting(const QString &title, const QString &notes)
    {
        return meetings.add({company,
                             user,
                             title,
                             QStringLiteral("zoom"),
                             0,
                             60'000,
                             {},
                             {},
                             {},
                             QStringLiteral("discovery"),
                             notes,
                             QJsonObject(),
                             std::nullopt});
    }

    // What the background thread does after a write.
    void bringUpToDate() { search.bringUpToDate(); }

    QString addItem(const QString &name, const QString &markdown)
    {
        KnowledgeStore::NewItem item;
        item.companyId = company;
        item.name = name;
        item.type = QStringLiteral("file");
        item.knowledgeSource = QStringLiteral("user_uploaded");
        item.createdBy = QStringLiteral("platform");
        const QString id = items.add(item, 0);
        replace(id, markdown, [] { return true; });
        return id;
    }

    void replace(const QString &id, const QString &markdown, const std::function<bool()> &swap)
    {
        search.replaceItemPassages(id, company, PassageSplitter::split(MarkdownReader::read(markdown)), swap);
    }

    QStringList found(const QString &text, const KnowledgeSearch::Options &options = {}, const QString &companyId = {})
    {
        QStringList hits;
        for (const KnowledgeSearch::Hit &hit : search.search(companyId.isEmpty() ? company : companyId, text, options))
            hits.append(hit.sourceName + QStringLiteral(": ") + hit.text);
        return hits;
    }

    // An item of the company with the same passage many times over, written as the indexer does.
    void addItemOf(const QString &companyId, qsizetype passages, const QString &text)
    {
        KnowledgeStore::NewItem item;
        item.companyId = companyId;
        item.name = QStringLiteral("Price list");
        item.type = QStringLiteral("file");
        item.knowledgeSource = QStringLiteral("user_uploaded");
        item.createdBy = QStringLiteral("platform");
        const QString id = items.add(item, 0);
        Database::Transaction transaction(database);
        search.replaceItemPassages(id, companyId, QList<PassageSplitter::Passage>(passages, {QString(), text}),
                                   [] { return true; });
        // Merged into one segment, as the index's own merging brings a large index over time:
        // a search then pays for the passages it reads, not for the pieces of the index.
        database.run(QStringLiteral("INSERT INTO search_index(search_index) VALUES ('optimize')"));
        transaction.commit();
    }

    // The work of a search of the company: the steps of SQLite's virtual machine it takes, in
    // tens, counted by SQLite's progress handler on the fixture's connection.
    qint64 workOfSearching(const QString &text)
    {
        const QSqlDatabase connection = QSqlDatabase::database(QSqlDatabase::connectionNames().constFirst(), false);
        sqlite3 *handle = *static_cast<sqlite3 *const *>(connection.driver()->handle().constData());
        qint64 tens = 0;
        const auto count = [](void *counter) {
            ++*static_cast<qint64 *>(counter);
            return 0;
        };
        sqlite3_progress_handler(handle, 10, count, &tens);
        const bool answered = !search.search(company, text).isEmpty();
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return answered ? tens : -1;
    }

    int passages()
    {
        QSqlQuery query = database.run(QStringLiteral("SELECT COUNT(*) FROM search_passages"));
        query.next();
        return query.value(0).toInt();
    }
};

} // namespace

// The full-text index of knowledge items and meeting notes, kept in step with whoever writes them.
class TestBackendKnowledgeSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void meetingNotesFollowEveryWrite()
    {
        SearchFixture fixture;
        const QString meeting =
            fixture.addMeeting(QStringLiteral("Kick-off"), QStringLiteral("## Summary\nThe budget is approved."));
        // A search takes the index as it stands: it indexes nothing itself.
        QVERIFY(fixture.found(QStringLiteral("budget")).isEmpty());
        fixture.bringUpToDate();
        QCOMPARE(fixture.found(QStringLiteral("budget")),
                 QStringList{QStringLiteral("Kick-off: The budget is approved.")});

        // Any writer of a meeting: processing that writes new notes, a renamed meeting.
        fixture.database.run(
            QStringLiteral("UPDATE meetings SET notes = ?, title = ? WHERE id = ?"),
            {QStringLiteral("The budget moved to next year."), QStringLiteral("Kick-off call"), meeting});
        fixture.bringUpToDate();
        QCOMPARE(fixture.found(QStringLiteral("budget")),
                 QStringList{QStringLiteral("Kick-off call: The budget moved to next year.")});
        QVERIFY(fixture.found(QStringLiteral("approved")).isEmpty());

        // A removed meeting is not found from then on; its passages go when the index is brought up to date.
        fixture.database.run(QStringLiteral("DELETE FROM meetings WHERE id = ?"), {meeting});
        QVERIFY(fixture.found(QStringLiteral("budget")).isEmpty());
        fixture.bringUpToDate();
        QCOMPARE(fixture.passages(), 0);
    }

    void itemsAreFoundByTheirTextAndName()
    {
        SearchFixture fixture;
        const QString id = fixture.addItem(QStringLiteral("Security FAQ"),
                                           QStringLiteral("## Encryption\nData is encrypted with AES-256."));
        fixture.addMeeting(QStringLiteral("Review"), QStringLiteral("We discussed encryption with the customer."));
        fixture.bringUpToDate();

        QCOMPARE(fixture.found(QStringLiteral("How is data encrypted?")).size(), 2);
        KnowledgeSearch::Options itemsOnly;
        itemsOnly.meetingNotes = false;
        QCOMPARE(fixture.found(QStringLiteral("encryption"), itemsOnly),
                 QStringList{QStringLiteral("Security FAQ: Data is encrypted with AES-256.")});
        KnowledgeSearch::Options notesOnly;
        notesOnly.knowledgeItems = false;
        QCOMPARE(fixture.found(QStringLiteral("encryption"), notesOnly),
                 QStringList{QStringLiteral("Review: We discussed encryption with the customer.")});

        // The item's name counts and follows a rename.
        QCOMPARE(fixture.found(QStringLiteral("security"), itemsOnly).size(), 1);
        KnowledgeStore::Change rename;
        rename.name = QStringLiteral("Trust centre");
        rename.modifiedBy = QStringLiteral("platform");
        fixture.items.update(id, fixture.company, rename, 1);
        QVERIFY(fixture.found(QStringLiteral("security"), itemsOnly).isEmpty());
        QCOMPARE(fixture.found(QStringLiteral("trust centre encryption"), itemsOnly),
                 QStringList{QStringLiteral("Trust centre: Data is encrypted with AES-256.")});
    }

    // A large text is written and removed a batch at a time, so it never holds the database
    // long: until the swap a search finds the old passages only, after it the new ones only, and
    // a swap that is called off leaves the old ones.
    void replacingAnItemShowsTheOldPassagesOrTheNewOnes()
    {
        SearchFixture fixture;
        const auto sections = [](const QString &word) {
            QString markdown;
            for (int index = 0; index < 250; ++index)
                markdown += QStringLiteral("## Part %1\nThe %2 clause %1 applies.\n\n").arg(index).arg(word);
            return markdown;
        };
        // How many passages of a search for the word hold it.
        const auto shown = [&](const QString &word) {
            KnowledgeSearch::Options options;
            options.limit = 1000;
            options.minimumCoverage = 1;
            return fixture.found(word, options).size();
        };
        const QString id = fixture.addItem(QStringLiteral("Contract"), sections(QStringLiteral("warranty")));
        QCOMPARE(shown(QStringLiteral("warranty")), 250);
        QCOMPARE(fixture.passages(), 250);

        // What a search finds at the swap: the new passages are all written, hidden, and committed
        // already (another connection sees them).
        QList<qsizetype> atSwap;
        fixture.replace(id, sections(QStringLiteral("liability")), [&] {
            const Database other(fixture.database.filePath(), Database::Access::ReadOnly);
            QSqlQuery committed = other.run(QStringLiteral("SELECT COUNT(*) FROM search_passages"));
            committed.next();
            atSwap = {shown(QStringLiteral("warranty")), shown(QStringLiteral("liability")), fixture.passages(),
                      committed.value(0).toLongLong()};
            return false;
        });
        QCOMPARE(atSwap, (QList<qsizetype>{250, 0, 500, 500}));
        QCOMPARE(shown(QStringLiteral("warranty")), 250);
        QCOMPARE(shown(QStringLiteral("liability")), 0);
        QCOMPARE(fixture.passages(), 250);

        fixture.replace(id, sections(QStringLiteral("liability")), [] { return true; });
        QCOMPARE(shown(QStringLiteral("warranty")), 0);
        QCOMPARE(shown(QStringLiteral("liability")), 250);
        QCOMPARE(fixture.passages(), 250);
    }

    // What a stop leaves half-written is never found, and is removed.
    void hiddenPassagesAreNeverFound()
    {
        SearchFixture fixture;
        const QString id = fixture.addItem(QStringLiteral("Contract"), QStringLiteral("The warranty lasts two years."));
        fixture.database.run(QStringLiteral("UPDATE search_passages SET hidden = 1"));
        QVERIFY(fixture.found(QStringLiteral("warranty")).isEmpty());
        fixture.search.removeHiddenPassages();
        QCOMPARE(fixture.passages(), 0);
        fixture.replace(id, QStringLiteral("The warranty lasts three years."), [] { return true; });
        QCOMPARE(fixture.found(QStringLiteral("warranty")), QStringList{QStringLiteral("Contract: The warranty lasts three years.")});
    }

    void weakMatchesAndOtherCompaniesAreLeftOut()
    {
        SearchFixture fixture;
        fixture.addItem(QStringLiteral("Pricing"), QStringLiteral("The Business plan costs $1,450 a month."));
        QVERIFY(fixture.found(QStringLiteral("What does the business plan cost?"), {}, fixture.other).isEmpty());
        // Only one of four meaningful words: not enough to count as an answer.
        QVERIFY(fixture.found(QStringLiteral("Which business school trained your founders?")).isEmpty());
        QCOMPARE(fixture.found(QStringLiteral("What does the business plan cost?")).size(), 1);
        QVERIFY(fixture.found(QStringLiteral("what is the")).isEmpty());
        QVERIFY(fixture.found(QStringLiteral("\" OR * NEAR(")).isEmpty());
    }

    // A search matches within its company: another company's large index adds nothing to it.
    void anotherCompanysIndexCostsASearchNothing()
    {
        SearchFixture fixture;
        const QString question = QStringLiteral("What is the price per seat?");
        fixture.addItemOf(fixture.company, 1, QStringLiteral("The price per seat is $10 a month."));
        const qint64 alone = fixture.workOfSearching(question);
        QVERIFY(alone > 0);
        fixture.addItemOf(fixture.other, 20'000, QStringLiteral("Our price per seat is negotiable."));
        const qint64 beside = fixture.workOfSearching(question);
        QVERIFY2(beside < 2 * alone, qPrintable(QStringLiteral("%1 beside, %2 alone").arg(beside).arg(alone)));
    }

    // The work of one search is bounded however many of its company's passages match.
    void theWorkOfOneSearchIsBounded()
    {
        SearchFixture fixture;
        const QString question = QStringLiteral("What is the price per seat?");
        fixture.addItemOf(fixture.company, KnowledgeSearch::kMostWeighedPassages,
                          QStringLiteral("The price per seat is $10 a month."));
        const qint64 bounded = fixture.workOfSearching(question);
        QVERIFY(bounded > 0);
        fixture.addItemOf(fixture.company, 3 * KnowledgeSearch::kMostWeighedPassages,
                          QStringLiteral("The price per seat is $12 a month."));
        const qint64 larger = fixture.workOfSearching(question);
        QVERIFY2(larger <= bounded + bounded / 10,
                 qPrintable(QStringLiteral("%1 with four times the passages, %2 before").arg(larger).arg(bounded)));
        // The newest passages are the ones weighed.
        QVERIFY(fixture.found(question).constFirst().contains(QLatin1String("$12")));
    }

    void deletingTheCompanyDeletesItsIndex()
    {
        SearchFixture fixture;
        fixture.addItem(QStringLiteral("Pricing"), QStringLiteral("The Business plan costs $1,450 a month."));
        fixture.addMeeting(QStringLiteral("Review"), QStringLiteral("Pricing was discussed."));
        fixture.bringUpToDate();
        QCOMPARE(fixture.found(QStringLiteral("pricing")).size(), 2);
        fixture.users.deleteCompany(fixture.company);
        QVERIFY(fixture.found(QStringLiteral("pricing")).isEmpty());
        fixture.bringUpToDate();
        QCOMPARE(fixture.passages(), 0);
        QSqlQuery rows = fixture.database.run(
            QStringLiteral("SELECT COUNT(*) FROM search_index WHERE search_index MATCH 'pricing'"));
        rows.next();
        QCOMPARE(rows.value(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackendKnowledgeSearch)
#include "tst_backend_knowledge_search.moc"
