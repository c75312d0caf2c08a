// The knowledge-base view model with a fake client: loading, the two sections, create, update and
// delete keeping the list in step, the texts, and the guards against a second start.
#include "fake_knowledge_client.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge_items.h"
#include "support/fake_delay.h"
#include "support/task_runner.h"

#include <QSignalSpy>
#include <QtTest>

using namespace KnowledgeItems;

class KnowledgeViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationLoadsTheFirstPage()
    {
        // The client answers only when a test calls its answer or fail methods, so every
        // in-between state can be checked.
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        // Construction alone starts the first list call, for the first page of 100 from offset 0,
        // and sets loading.
        QCOMPARE(client.calls, QStringList{QStringLiteral("list 100 0")});
        QVERIFY(viewModel.isLoading());

        client.answerList(fixture());
        QVERIFY(!viewModel.isLoading());
        // All four fixture items are kept, then split by source into two sections.
        QCOMPARE(names(viewModel.knowledgeItems()).size(), 4);
        QCOMPARE(names(viewModel.userUploadedItems()),
                 (QStringList{QStringLiteral("Pricing sheet 2025"), QStringLiteral("Product documentation")}));
        // "initial_sales_playbook" belongs to the platform.
        QCOMPARE(
            names(viewModel.platformGeneratedItems()),
            (QStringList{QStringLiteral("Security and compliance FAQ"), QStringLiteral("Initial sales playbook")}));
    }

    // An item whose content the backend is still reading is checked again quietly until its
    // reading has ended, so a failure shows without a refresh.
    void itemsBeingReadAreFollowedQuietly()
    {
        FakeKnowledgeClient client;
        FakeDelay delay;
        // The delay decides when a follow-up check runs; elapse() lets it run.
        KnowledgeBaseViewModel viewModel(&client, nullptr, &delay);
        KnowledgeItem scan = make(QStringLiteral("Scan"));
        scan.indexingStatus = QStringLiteral("pending");
        const KnowledgeItem other = make(QStringLiteral("Other"));
        client.answerList({scan, other});
        // An item still pending schedules one check after kReadingCheckInterval.
        QCOMPARE(delay.requested(), QList<std::chrono::milliseconds>{KnowledgeBaseViewModel::kReadingCheckInterval});
        // The spy proves that follow-up checks never touch the loading state.
        QSignalSpy loading(&viewModel, &KnowledgeBaseViewModel::isLoadingChanged);

        // A check that fails shows nothing and is tried again.
        delay.elapse();
        // The check is a list call, made asynchronously after the wait ends, hence QTRY.
        QTRY_COMPARE(client.calls.size(), 2);
        client.fail(APIError::forbidden());
        // A failed check shows no error and only schedules another wait.
        QTRY_COMPARE(delay.requested().size(), 2);
        delay.elapse();
        QTRY_COMPARE(client.calls.size(), 3);
        // The item's new record replaces it; an item added elsewhere waits for a real load.
        KnowledgeItem failed = scan;
        failed.indexingStatus = QStringLiteral("failed");
        failed.indexingNote = QStringLiteral("No text was found in the document");
        // The answer holds an item the list does not have; only items already listed are updated
        // from it.
        client.answerList({make(QStringLiteral("Added elsewhere")), failed, other});
        // The order stays as before: the updated scan keeps its place.
        QCOMPARE(names(viewModel.knowledgeItems()), (QStringList{QStringLiteral("Scan"), QStringLiteral("Other")}));
        QVERIFY(viewModel.knowledgeItems().first().readingFailed());
        QCOMPARE(viewModel.knowledgeItems().first().indexingNote, failed.indexingNote);
        QVERIFY(loading.isEmpty());
        QVERIFY(!viewModel.errorMessage());
        // Nothing is being read any more: no further check.
        QCOMPARE(delay.requested().size(), 2);
        QCOMPARE(client.waiting(), 0);
    }

    // A saved item says so as soon as the backend made it, whatever becomes of its reading: a
    // page refused at once, or a scan whose reading fails later, still had its item created; the
    // reading's outcome shows in the item's row, never as a second banner.
    void savedItemsAnnounceTheirCreationAtOnce_data()
    {
        QTest::addColumn<QString>("statusAtCreation");
        // Empty means that nothing is left pending and no follow-up check is made.
        QTest::addColumn<QString>("outcome"); // of the reading followed later; empty when none is
        QTest::newRow("read later, indexed") << "pending" << "indexed";
        QTest::newRow("read later, cut") << "pending" << "cut";
        QTest::newRow("read later, failed") << "pending" << "failed";
        QTest::newRow("read later, refused") << "pending" << "refused";
        QTest::newRow("refused at once") << "refused" << QString();
        QTest::newRow("indexed at once") << "indexed" << QString();
    }

    void savedItemsAnnounceTheirCreationAtOnce()
    {
        QFETCH(QString, statusAtCreation);
        QFETCH(QString, outcome);
        FakeKnowledgeClient client;
        FakeDelay delay;
        KnowledgeBaseViewModel viewModel(&client, nullptr, &delay);
        client.answerList({make(QStringLiteral("Other"))});
        KnowledgeItem scan = make(QStringLiteral("Scan"));
        scan.indexingStatus = statusAtCreation;
        CreateKnowledgeItemRequest request;
        request.name = scan.name;
        auto creating = viewModel.createItem(request);
        // The spy starts after the request and before the answer, so it counts only what the
        // answer causes.
        QSignalSpy successes(&viewModel, &KnowledgeBaseViewModel::successMessageChanged);
        client.answerItem(scan);
        // TestTasks::run runs the task to its end and returns its result.
        QCOMPARE(TestTasks::run(std::move(creating)).value, std::optional<bool>(true));
        QCOMPARE(viewModel.successMessage(), std::optional<QString>(QStringLiteral("Knowledge item created successfully")));
        QCOMPARE(successes.size(), 1);
        QVERIFY(!viewModel.errorMessage());
        // Without a pending reading there is no follow-up to check.
        if (outcome.isEmpty())
            return;

        delay.elapse();
        // The wait's end makes exactly one list call.
        QTRY_COMPARE(client.waiting(), 1);
        KnowledgeItem read = scan;
        read.indexingStatus = outcome;
        if (outcome == QLatin1String("failed") || outcome == QLatin1String("refused"))
            read.indexingNote = QStringLiteral("No text was found");
        // The later reading outcome updates the item but adds no second success and sets no error,
        // even when it failed.
        client.answerList({read, make(QStringLiteral("Other"))});
        QCOMPARE(viewModel.knowledgeItems().first().indexingStatus, std::optional<QString>(outcome));
        QCOMPARE(successes.size(), 1);
        QVERIFY(!viewModel.errorMessage());
    }

    void emptyListGivesTwoEmptySections()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList({});
        QVERIFY(viewModel.userUploadedItems().isEmpty());
        QVERIFY(viewModel.platformGeneratedItems().isEmpty());
        QVERIFY(!viewModel.errorMessage());
    }

    void failedLoadKeepsTheEarlierItems()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList(fixture());
        // A success banner set earlier must survive the failed reload below.
        viewModel.setSuccessMessage(QStringLiteral("earlier"));

        auto reload = viewModel.loadKnowledgeItems();
        QVERIFY(viewModel.isLoading());
        client.fail(APIError::forbidden());
        QVERIFY(!viewModel.isLoading());
        QCOMPARE(viewModel.errorMessage(),
                 std::optional<QString>(QStringLiteral("Failed to load knowledge items: Access forbidden")));
        // A failed load keeps the four items already listed, and the earlier success banner stays.
        QCOMPARE(viewModel.knowledgeItems().size(), 4);
        QCOMPARE(viewModel.successMessage(), std::optional<QString>(QStringLiteral("earlier")));

        // The next load clears the error when it starts.
        auto again = viewModel.loadKnowledgeItems();
        // A new load clears the old error as soon as it starts, not when it ends.
        QVERIFY(!viewModel.errorMessage());
        client.answerList({});
        QVERIFY(viewModel.knowledgeItems().isEmpty());
    }

    void overlappingLoadsEndLoadingWithTheFirst()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        auto second = viewModel.loadKnowledgeItems();
        // Two list calls waiting: the one from construction and this one.
        QCOMPARE(client.waiting(), 2);
        client.answerList({make(QStringLiteral("first"))});
        // The first answer ends loading although the second call is still out.
        QVERIFY(!viewModel.isLoading());
        client.answerList({make(QStringLiteral("second"))});
        // The second answer lands last, so its items replace the first ones.
        QCOMPARE(names(viewModel.knowledgeItems()), QStringList{QStringLiteral("second")});
    }

    void createPutsTheNewItemFirst()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList(fixture());
        // An old error that the new submission must clear.
        viewModel.setErrorMessage(QStringLiteral("old error"));

        CreateKnowledgeItemRequest request;
        request.name = QStringLiteral("Battle cards");
        auto creating = viewModel.createItem(request);
        QVERIFY(viewModel.isSubmitting());
        // Starting a submission clears the error and sets submitting.
        QVERIFY(!viewModel.errorMessage());
        client.answerItem(make(QStringLiteral("Battle cards")));
        const auto outcome = TestTasks::run(std::move(creating));
        QCOMPARE(outcome.value, std::optional<bool>(true));
        QVERIFY(!viewModel.isSubmitting());
        QCOMPARE(viewModel.knowledgeItems().first().name, QStringLiteral("Battle cards"));
        // Four fixture items plus the new one, which is put first.
        QCOMPARE(viewModel.knowledgeItems().size(), 5);
        QCOMPARE(viewModel.successMessage(),
                 std::optional<QString>(QStringLiteral("Knowledge item created successfully")));
        // Two calls, the list and the create: the list is updated locally with no reload.
        QCOMPARE(client.calls.size(), 2); // no reload
    }

    void submitErrorTexts_data()
    {
        QTest::addColumn<bool>("isUpdate");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        // A validation error shows only its own detail.
        QTest::newRow("create refused with detail") << false << 0 << "The field \"name\" cannot be empty";
        // A client error shows its own text, status code included, with no prefix.
        QTest::newRow("create refused without detail")
            << false << 1 << "Client error (422): Failed to create knowledge item";
        // Transport and decoding failures get the operation's prefix before their text.
        QTest::newRow("create transport failure")
            << false << 2 << "Failed to create knowledge item: Connection refused";
        QTest::newRow("create reply not an item")
            << false << 3 << "Failed to create knowledge item: Key not found at id";
        QTest::newRow("update refused with detail") << true << 0 << "The field \"name\" cannot be empty";
        QTest::newRow("update refused without detail")
            << true << 1 << "Client error (422): Failed to update knowledge item";
        QTest::newRow("update transport failure") << true << 2 << "Failed to update knowledge item: Connection refused";
    }

    void submitErrorTexts()
    {
        QFETCH(bool, isUpdate);
        QFETCH(int, failure);
        QFETCH(QString, text);
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList(fixture());

        // Runs at once to start either an update of the item at index 1 or a create with an empty
        // request.
        QCoro::Task<bool> submitting = [&]() {
            if (isUpdate) {
                UpdateKnowledgeItemRequest request;
                request.itemId = viewModel.knowledgeItems().at(1).id;
                return viewModel.updateItem(request);
            }
            return viewModel.createItem(CreateKnowledgeItemRequest{});
        }();
        switch (failure) {
        case 0:
            client.fail(APIError::validationError(QStringLiteral("The field \"name\" cannot be empty")));
            break;
        case 1:
            client.fail(APIError::clientError(422,
                                              isUpdate ? QStringLiteral("Failed to update knowledge item")
                                                       : QStringLiteral("Failed to create knowledge item")));
            break;
        case 2:
            client.fail(NetworkFailure(QNetworkReply::ConnectionRefusedError, QStringLiteral("Connection refused")));
            break;
        default:
            client.fail(DecodingError::keyNotFound(QStringLiteral("id")));
            break;
        }
        // Every failure makes the task return false.
        QCOMPARE(TestTasks::run(std::move(submitting)).value, std::optional<bool>(false));
        QCOMPARE(viewModel.errorMessage(), std::optional<QString>(text));
        QVERIFY(!viewModel.isSubmitting());
        // The list keeps its four items, and no success message is set.
        QCOMPARE(viewModel.knowledgeItems().size(), 4);
        QVERIFY(!viewModel.successMessage());
    }

    void updateReplacesTheItemInPlace()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList(fixture());
        KnowledgeItem changed = viewModel.knowledgeItems().at(1);
        changed.name = QStringLiteral("Docs (renamed)");

        UpdateKnowledgeItemRequest request;
        request.itemId = changed.id;
        auto updating = viewModel.updateItem(request);
        client.answerItem(changed);
        QCOMPARE(TestTasks::run(std::move(updating)).value, std::optional<bool>(true));
        // The item is replaced at its own index, and the count stays at four.
        QCOMPARE(viewModel.knowledgeItems().at(1).name, QStringLiteral("Docs (renamed)"));
        QCOMPARE(viewModel.knowledgeItems().size(), 4);
        QCOMPARE(viewModel.successMessage(),
                 std::optional<QString>(QStringLiteral("Knowledge item updated successfully")));

        // An item that has left the list meanwhile: nothing changes, and still a success.
        request.itemId = QUuid::createUuid();
        auto missing = viewModel.updateItem(request);
        client.answerItem(make(QStringLiteral("Elsewhere")));
        // An update of an item that is not listed still succeeds and adds nothing.
        QCOMPARE(TestTasks::run(std::move(missing)).value, std::optional<bool>(true));
        QVERIFY(!names(viewModel.knowledgeItems()).contains(QStringLiteral("Elsewhere")));
    }

    void secondSubmitWhileOneIsInFlightDoesNothing()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList({});
        auto first = viewModel.createItem(CreateKnowledgeItemRequest{});
        auto second = viewModel.createItem(CreateKnowledgeItemRequest{});
        auto third = viewModel.updateItem(UpdateKnowledgeItemRequest{});
        // While a create is out, any further create or update returns false at once, with no
        // client call.
        QCOMPARE(TestTasks::run(std::move(second)).value, std::optional<bool>(false));
        QCOMPARE(TestTasks::run(std::move(third)).value, std::optional<bool>(false));
        // Only the first create reached the client.
        QCOMPARE(client.creates.size(), 1);
        QVERIFY(client.updates.isEmpty());
        QVERIFY(viewModel.isSubmitting());
        client.answerItem(make(QStringLiteral("Only one")));
        QCOMPARE(TestTasks::run(std::move(first)).value, std::optional<bool>(true));
        QCOMPARE(viewModel.knowledgeItems().size(), 1);
    }

    void deleteRemovesEveryItemWithTheId()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        const KnowledgeItem twice = make(QStringLiteral("Twice"));
        client.answerList({make(QStringLiteral("A")), twice, make(QStringLiteral("B")), twice});
        viewModel.setSuccessMessage(QStringLiteral("earlier"));

        auto deleting = viewModel.deleteItem(twice);
        // Deletion is tracked by item id and does not count as submitting.
        QVERIFY(viewModel.isDeleting(twice.id));
        QVERIFY(!viewModel.isSubmitting());
        // A success message already shown stays until the deletion ends.
        QCOMPARE(viewModel.successMessage(), std::optional<QString>(QStringLiteral("earlier")));
        // A second deletion of the same item while the first is in flight does nothing.
        QCOMPARE(TestTasks::run(viewModel.deleteItem(twice)).value, std::optional<bool>(false));
        // The repeated deletion made no second call.
        QCOMPARE(client.calls.count(QStringLiteral("delete ") + twice.id.toString(QUuid::WithoutBraces)), 1);

        client.answerDone();
        QCOMPARE(TestTasks::run(std::move(deleting)).value, std::optional<bool>(true));
        QVERIFY(!viewModel.isDeleting(twice.id));
        // Both copies with the deleted id leave the list; the others keep their order.
        QCOMPARE(names(viewModel.knowledgeItems()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(viewModel.successMessage(), std::optional<QString>(QStringLiteral("\"Twice\" deleted successfully")));

        // An item no longer listed is deleted all the same and named in the text.
        const KnowledgeItem gone = make(QStringLiteral("Gone"));
        // Deleting an item that is not in the list still sends the call and reports success.
        auto again = viewModel.deleteItem(gone);
        client.answerDone();
        QCOMPARE(TestTasks::run(std::move(again)).value, std::optional<bool>(true));
        QCOMPARE(viewModel.successMessage(), std::optional<QString>(QStringLiteral("\"Gone\" deleted successfully")));
    }

    void failedDeleteKeepsTheItem()
    {
        FakeKnowledgeClient client;
        KnowledgeBaseViewModel viewModel(&client);
        client.answerList(fixture());
        auto deleting = viewModel.deleteItem(viewModel.knowledgeItems().at(0));
        // 404 is given as a client error with its own text.
        client.fail(APIError::clientError(404, QStringLiteral("Failed to delete knowledge item")));
        QCOMPARE(TestTasks::run(std::move(deleting)).value, std::optional<bool>(false));
        // The delete prefix comes before the client error's text, which includes the status code.
        QCOMPARE(viewModel.errorMessage(),
                 std::optional<QString>(QStringLiteral(
                     "Failed to delete knowledge item: Client error (404): Failed to delete knowledge item")));
        QCOMPARE(viewModel.knowledgeItems().size(), 4);
        // A failed deletion clears the item's deleting mark.
        QVERIFY(!viewModel.isDeleting(viewModel.knowledgeItems().at(0).id));
    }

    void destroyedWhileWaitingChangesNothing()
    {
        FakeKnowledgeClient client;
        // On the heap, so it can be destroyed while its list and create calls are still out.
        auto *viewModel = new KnowledgeBaseViewModel(&client);
        auto creating = viewModel->createItem(CreateKnowledgeItemRequest{});
        delete viewModel;
        // Answers arrive after the view model is gone; none of them must change anything or crash.
        client.answerList({});
        client.answerItem(make(QStringLiteral("Late")));
        // The create task still runs to its end and returns true once answered.
        QCOMPARE(TestTasks::run(std::move(creating)).value, std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(KnowledgeViewModelTest)
#include "tst_knowledge_view_model.moc"
