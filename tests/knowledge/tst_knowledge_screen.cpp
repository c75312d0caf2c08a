// The knowledge-base screen with a fake client: its three states, the sections and rows, the
// banners and their clearing, the delete flow, opening addresses and the form sheet. Saves
// screenshots in both schemes when VERBALO_SCREENSHOT_DIR names a directory.
#include "fake_knowledge_client.h"
#include "knowledge/knowledge_banner.h"
#include "knowledge/knowledge_base_view.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge/knowledge_item_row.h"
#include "knowledge/knowledge_section_card.h"
#include "knowledge_items.h"
#include "manual_delay.h"
#include "support/drawn_contrast.h"
#include "support/fake_appearance.h"
#include "support/fake_file_picker.h"
#include "support/metatypes.h"
#include "support/near_colour.h"
#include "support/recording_url_opener.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "ui/color.h"
#include "ui/divider.h"
#include "ui/filled_button.h"
#include "ui/pill_label.h"
#include "ui/sheet_overlay.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include "ui/destructive_confirmation.h"
#include "ui/liquid_glass_button.h"
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace KnowledgeItems;

namespace {

// The screen in a window the size of the main window's content area.
struct ScreenFixture
{
    FakeAppearance appearance;
    RecordingUrlOpener browser;
    FakeKnowledgeClient client;
    ManualDelay delay;
    FakeFilePicker picker;
    QWidget window;
    // Declared last, so the window that owns the view through its layout is destroyed before the
    // client, delay and picker the view was given, and those outlive every part of the view.
    KnowledgeBaseView *view = nullptr;

    // The scheme goes to the appearance before anything is built, so the view is created already
    // in that scheme rather than being re-coloured afterwards.
    explicit ScreenFixture(ColorScheme scheme = ColorScheme::light)
        : appearance(scheme)
    {
        window.resize(960, 740);
        // Zero margins let the view fill the whole window, so positions sampled from a grab of the
        // window match the view's own drawing.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Building the view starts the first list request at once, so each test begins with one
        // call waiting on the client.
        view = new KnowledgeBaseView({&client, &delay, &picker});
        layout->addWidget(view);
        // Shown so that layouts run, geometry is real, and grabs and visibility checks reflect
        // what is drawn.
        window.show();
    }

    KnowledgeBaseViewModel *viewModel() const { return view->viewModel(); }
    // Returns the object name of the stacked widget's current page, such as "loadingState",
    // "itemList" or "emptyState"; it dereferences the first QStackedWidget found, so the view must
    // always hold one.
    QString state() const { return view->findChild<QStackedWidget *>()->currentWidget()->objectName(); }
    bool shows(const QString &name) const
    {
        // Searches the whole window, so it also finds widgets on a sheet parented to the window
        // and not to the view.
        const QWidget *widget = window.findChild<QWidget *>(name);
        // isVisibleTo ignores whether the window itself is on screen and asks only whether the
        // widget and its ancestors up to the window are shown; a missing widget counts as not
        // shown.
        return widget && widget->isVisibleTo(&window);
    }
    QStringList sections() const
    {
        // A card's object name is its title, so this yields for example {"User Generated",
        // "Platform Generated"} in the order the cards are found.
        QStringList titles;
        for (const auto *card : view->findChildren<KnowledgeSectionCard *>())
            titles.append(card->objectName());
        return titles;
    }
    QList<KnowledgeItemRow *> rows() const { return view->findChildren<KnowledgeItemRow *>(); }
    KnowledgeItemRow *row(const QString &name) const
    {
        // Returns the first row whose item has this name, or nullptr; tests rely on nullptr to
        // prove that a row has gone.
        for (KnowledgeItemRow *row : rows()) {
            if (row->item().name == name)
                return row;
        }
        return nullptr;
    }
    void click(QWidget *widget) const { QTest::mouseClick(widget, Qt::LeftButton); }
    void clickRow(const QString &name, const QString &button) const
    {
        // No null check on the row: the item must be listed, and the button is found by its object
        // name inside that row.
        click(row(name)->findChild<QWidget *>(button));
    }
    QString bannerText(const QString &banner) const
    {
        // The banner must exist even when hidden; only its visibility decides whether its text is
        // reported.
        auto *widget = view->findChild<KnowledgeBanner *>(banner);
        // A hidden banner reads as an empty string, so a comparison fails both on wrong text and
        // on a banner that is not up.
        return widget->isVisibleTo(&window) ? widget->text() : QString();
    }
};

void saveScreenshot(const QPixmap &picture, const QString &name, ColorScheme scheme)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    // Without the variable, screenshots are skipped and the tests only check behaviour.
    if (directory.isEmpty())
        return;
    QDir().mkpath(directory);
    // The suffix names the scheme: "knowledge-list" in dark becomes "knowledge-list-dark.png".
    picture.save(QDir(directory).filePath(name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
}

} // namespace

class KnowledgeScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the locale so the medium date "Mar 5, 2026" and the English "item"/"items" counts do
    // not depend on the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void contentFollowsLoadingAndItems()
    {
        ScreenFixture f;
        // Until the client answers the first list request, the loading page shows, and the add
        // button in the header is already usable.
        QCOMPARE(f.state(), QStringLiteral("loadingState"));
        QVERIFY(f.shows(QStringLiteral("addItem")));
        f.client.answerList(fixture());
        QCOMPARE(f.state(), QStringLiteral("itemList"));

        // A refresh (F5) shows the loading state over the listed items until it ends.
        f.window.activateWindow();
        // Waits for activation first, because the F5 key press only counts once the window is
        // active.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTest::keyClick(&f.window, Qt::Key_F5);
        // Two calls: the list made at construction and the one F5 started.
        QCOMPARE(f.client.calls.size(), 2);
        QCOMPARE(f.state(), QStringLiteral("loadingState"));
        QVERIFY(f.shows(QStringLiteral("addItem")));
        // An empty answer moves the screen to the empty page, not back to the list.
        f.client.answerList({});
        QCOMPARE(f.state(), QStringLiteral("emptyState"));

        // The empty state's button opens the add form like the header's.
        f.click(f.view->findChild<QWidget *>(QStringLiteral("addFirstItem")));
        // The form mode is set as well as the sheet opened; the sheet's form is named after the
        // mode's identifier, "add" here.
        QCOMPARE(f.view->formMode()->identifier(), QStringLiteral("add"));
        QVERIFY(f.view->formSheet());
        QCOMPARE(f.view->formSheet()->findChild<KnowledgeItemFormView *>()->objectName(), QStringLiteral("add"));
    }

    void failedFirstLoadShowsTheEmptyStateAndTheError()
    {
        ScreenFixture f;
        // A first load that fails does not leave the loading page: the empty page shows under the
        // error banner.
        f.client.fail(APIError::serverError(500, QStringLiteral("Server error")));
        QCOMPARE(f.state(), QStringLiteral("emptyState"));
        // The prefix comes before the API error's own text, which here already carries the status
        // code.
        QCOMPARE(f.bannerText(QStringLiteral("errorBanner")),
                 QStringLiteral("Failed to load knowledge items: Server error (500): Server error"));
    }

    void sectionsShowOnlyWhatTheyHold_data()
    {
        QTest::addColumn<QList<KnowledgeSource>>("sources");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("counts");
        // Three user items and one platform item: both cards, with the plural "3 items" and the
        // singular "1 item".
        QTest::newRow("both") << QList<KnowledgeSource>{KnowledgeSource::userUploaded, KnowledgeSource::platformGenerated,
                                                        KnowledgeSource::userUploaded, KnowledgeSource::userUploaded}
                              << QStringList{"User Generated", "Platform Generated"} << QStringList{"3 items", "1 item"};
        // An initial sales playbook item counts as platform generated, so the user card is left
        // out and the platform card holds 2.
        QTest::newRow("platform only") << QList<KnowledgeSource>{KnowledgeSource::platformGenerated, KnowledgeSource::initialSalesPlaybook}
                                       << QStringList{"Platform Generated"} << QStringList{"2 items"};
        QTest::newRow("users only") << QList<KnowledgeSource>{KnowledgeSource::userUploaded} << QStringList{"User Generated"}
                                    << QStringList{"1 item"};
    }

    void sectionsShowOnlyWhatTheyHold()
    {
        QFETCH(QList<KnowledgeSource>, sources);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, counts);
        ScreenFixture f;
        QList<KnowledgeItem> items;
        for (const KnowledgeSource source : sources)
            items.append(make(QStringLiteral("Item %1").arg(items.size()), KnowledgeItemType::file, source));
        f.client.answerList(items);
        QCOMPARE(f.sections(), sections);
        QStringList shownCounts;
        for (const auto *card : f.view->findChildren<KnowledgeSectionCard *>()) {
            shownCounts.append(card->findChild<PillLabel *>(QStringLiteral("itemCount"))->text());
            // Two dividers around the column titles, then one between each two rows.
            const qsizetype rows = card->findChildren<KnowledgeItemRow *>().size();
            // For three rows that is 2 + 3 - 1 = 4 dividers; a single row has only the two around
            // the column titles.
            QCOMPARE(card->findChildren<Divider *>().size(), 2 + rows - 1);
        }
        QCOMPARE(shownCounts, counts);
        // Every item becomes exactly one row, whatever section it lands in.
        QCOMPARE(f.rows().size(), sources.size());
    }

    void rowsShowTheirItem()
    {
        ScreenFixture f;
        KnowledgeItem web = make(QStringLiteral("Docs"), KnowledgeItemType::url);
        KnowledgeItem noAddress = make(QStringLiteral("No address"), KnowledgeItemType::url);
        // A URL item without any address, to show that the type alone does not bring the open
        // button.
        noAddress.baseUrl.reset();
        KnowledgeItem fileWithAddress = make(QStringLiteral("File with address"));
        // A file item with an address, to show that the address alone does not bring it either.
        fileWithAddress.baseUrl = QStringLiteral("https://x.example");
        fileWithAddress.description = QString();
        f.client.answerList({web, noAddress, fileWithAddress});

        // Collects which of the three buttons the row has, in a fixed order, so each comparison
        // checks both presence and absence.
        const auto buttons = [&f](const QString &name) {
            QStringList shown;
            for (const QString &button : {QStringLiteral("openUrl"), QStringLiteral("edit"), QStringLiteral("delete")}) {
                if (f.row(name)->findChild<QWidget *>(button))
                    shown.append(button);
            }
            return shown;
        };
        // Only a URL item that has an address gets the open button.
        QCOMPARE(buttons(QStringLiteral("Docs")), (QStringList{"openUrl", "edit", "delete"}));
        QCOMPARE(buttons(QStringLiteral("No address")), (QStringList{"edit", "delete"}));
        QCOMPARE(buttons(QStringLiteral("File with address")), (QStringList{"edit", "delete"}));
        QCOMPARE(f.row(QStringLiteral("Docs"))->findChild<QWidget *>(QStringLiteral("delete"))->toolTip(), QStringLiteral("Delete"));
        QCOMPARE(f.row(QStringLiteral("Docs"))->findChild<PillLabel *>(QStringLiteral("typeBadge"))->text(), QStringLiteral("URL"));
        QCOMPARE(f.row(QStringLiteral("File with address"))->findChild<PillLabel *>(QStringLiteral("typeBadge"))->text(),
                 QStringLiteral("File"));
        // An empty description leaves the name alone.
        QVERIFY(!f.row(QStringLiteral("File with address"))->findChild<QLabel *>(QStringLiteral("description")));
        // Medium date in the user's locale.
        QCOMPARE(f.row(QStringLiteral("Docs"))->findChild<QLabel *>(QStringLiteral("created"))->text(), QStringLiteral("Mar 5, 2026"));
        // The actions column keeps its width with two buttons.
        QCOMPARE(f.row(QStringLiteral("No address"))->findChild<QWidget *>(QStringLiteral("edit"))->parentWidget()->width(), 133);
        // The edit button shows a pointing hand when hovered.
        QVERIFY(f.row(QStringLiteral("Docs"))->findChild<QWidget *>(QStringLiteral("edit"))->cursor().shape() == Qt::PointingHandCursor);
    }

    void descriptionsAreShortenedByCharactersAsSeen_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("shown");
        // The limit is 60 characters as a reader sees them (grapheme clusters), not UTF-16 code
        // units.
        const QString sixty(60, QLatin1Char('a'));
        const QString accented = QStringLiteral("e\u0301"); // e and a combining acute accent: one character
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // two code points, one flag
        QTest::newRow("sixty") << sixty << sixty;
        // One over the limit: the first 60 are kept and "..." is appended.
        QTest::newRow("sixty-one") << sixty + QLatin1Char('b') << sixty + QStringLiteral("...");
        // 61 accented letters are 122 code units but 61 characters, so they are cut to 60 of them
        // plus "...", and no accent is separated from its letter.
        QTest::newRow("combining marks") << accented.repeated(61) << accented.repeated(60) + QStringLiteral("...");
        // 60 flags are 240 code units but exactly 60 characters, so nothing is cut.
        QTest::newRow("sixty flags") << flag.repeated(60) << flag.repeated(60);
        // 59 letters and two flags make 61 characters: the first flag is kept whole as the 60th,
        // and the second is replaced by "...".
        QTest::newRow("flags after fifty-nine letters") << QString(59, QLatin1Char('a')) + flag.repeated(2)
                                                        << QString(59, QLatin1Char('a')) + flag + QStringLiteral("...");
    }

    void descriptionsAreShortenedByCharactersAsSeen()
    {
        QFETCH(QString, description);
        QFETCH(QString, shown);
        QCOMPARE(KnowledgeItemRow::shortenedDescription(description), shown);
    }

    void bannersComeUpAndClearTogetherThreeSecondsLater()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        // Setting a message shows its banner and asks the delay for one 3-second wait that will
        // clear it.
        f.viewModel()->setSuccessMessage(QStringLiteral("Knowledge item created successfully"));
        QCOMPARE(f.bannerText(QStringLiteral("successBanner")), QStringLiteral("Knowledge item created successfully"));
        QCOMPARE(f.delay.requested(), (QList<std::chrono::milliseconds>{std::chrono::seconds(3)}));

        // A new text on the banner already up gets no time of its own.
        f.viewModel()->setSuccessMessage(QStringLiteral("Knowledge item updated successfully"));
        // Still one wait: replacing the text of a banner that is already up starts no new timer.
        QCOMPARE(f.delay.requested().size(), 1);
        QCOMPARE(f.bannerText(QStringLiteral("successBanner")), QStringLiteral("Knowledge item updated successfully"));

        // An error two seconds later goes with the success banner when the first clearing comes.
        f.viewModel()->setErrorMessage(QStringLiteral("Failed to delete knowledge item: Access forbidden"));
        // The error banner does ask for its own wait, making two.
        QCOMPARE(f.delay.requested().size(), 2);
        QVERIFY(f.shows(QStringLiteral("errorBanner")));
        // Both banners sit at the same place, sharing a bottom edge.
        QVERIFY(f.view->findChild<KnowledgeBanner *>(QStringLiteral("errorBanner"))->geometry().bottom()
                == f.view->findChild<KnowledgeBanner *>(QStringLiteral("successBanner"))->geometry().bottom());
        // Completing the first wait clears both messages, not only the success one.
        f.delay.finish(0);
        QVERIFY(!f.viewModel()->errorMessage() && !f.viewModel()->successMessage());
        QVERIFY(!f.shows(QStringLiteral("errorBanner")) && !f.shows(QStringLiteral("successBanner")));

        // The later clearing finds nothing to clear, and a text that came up since stays until its own.
        f.viewModel()->setSuccessMessage(QStringLiteral("again"));
        f.delay.finish(1);
        QVERIFY(!f.viewModel()->successMessage());
        // Three waits in all: the first success, the error, and "again", which came up after the
        // banners had cleared.
        QCOMPARE(f.delay.requested().size(), 3);
    }

    void deletionAsksFirstAndStartsAMomentLater()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        f.clickRow(QStringLiteral("Pricing sheet 2025"), QStringLiteral("delete"));
        // Clicking a row's delete button only opens a confirmation; nothing is sent to the client
        // yet.
        DestructiveConfirmation *alert = f.view->deleteConfirmation();
        QVERIFY(alert);
        QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Delete Knowledge Item"));
        const auto *message = alert->findChild<QLabel *>(QStringLiteral("message"));
        QCOMPARE(message->text(),
                 QStringLiteral("Are you sure you want to delete \"Pricing sheet 2025\"? This action cannot be undone."));
        // Plain text, so quotes or markup in an item's name are shown as written and never read as
        // rich text.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        // The item waiting for confirmation is kept on the view until cancel or confirm.
        QCOMPARE(f.view->pendingDeletion()->name, QStringLiteral("Pricing sheet 2025"));

        // Cancel: nothing is deleted.
        f.click(alert->cancelButton());
        // Cancel clears the pending item at once; the dialog itself goes later, hence QTRY_VERIFY.
        QVERIFY(!f.view->pendingDeletion());
        QTRY_VERIFY(!f.view->deleteConfirmation());
        // Only the first list call: a cancel sends nothing.
        QCOMPARE(f.client.calls.size(), 1);

        f.clickRow(QStringLiteral("Pricing sheet 2025"), QStringLiteral("delete"));
        f.click(f.view->deleteConfirmation()->confirmButton());
        QVERIFY(!f.view->pendingDeletion());
        // Confirming asks for a 100 ms pause before the deletion is sent.
        QCOMPARE(f.delay.requested().last(), std::chrono::milliseconds(100));
        QCOMPARE(f.client.calls.size(), 1); // not before the pause ends
        // A second click on the same item's delete does nothing while its deletion is under way.
        QTRY_VERIFY(!f.view->deleteConfirmation());
        // The row's delete button is disabled while its deletion is under way, and asking in code
        // opens no dialog either.
        QVERIFY(!f.row(QStringLiteral("Pricing sheet 2025"))->findChild<QWidget *>(QStringLiteral("delete"))->isEnabled());
        f.view->requestDelete(f.row(QStringLiteral("Pricing sheet 2025"))->item());
        QVERIFY(!f.view->deleteConfirmation());

        // Completes the last wait asked for, the 100 ms pause, which sends the deletion.
        f.delay.finish(int(f.delay.requested().size()) - 1);
        // The client records a deletion as "delete" followed by the item's id without braces.
        QCOMPARE(f.client.calls.last(), QStringLiteral("delete 5f0c2d1e-8a4b-4c3d-9e2f-1a7b6c5d4e01"));
        // While the call is out, a new request for the same item is still ignored.
        f.view->requestDelete(f.row(QStringLiteral("Pricing sheet 2025"))->item());
        QVERIFY(!f.view->deleteConfirmation());
        f.client.answerDone();
        // The answer removes the row, and the banner names the deleted item in quotes.
        QVERIFY(!f.row(QStringLiteral("Pricing sheet 2025")));
        QCOMPARE(f.bannerText(QStringLiteral("successBanner")), QStringLiteral("\"Pricing sheet 2025\" deleted successfully"));
    }

    void deletionGoesAheadWhenTheScreenGoesDuringThePause()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        const KnowledgeItem item = f.row(QStringLiteral("Product documentation"))->item();
        f.view->requestDelete(item);
        f.view->confirmDelete();
        // After confirm, only the pause is pending; the client still has just the list call.
        QCOMPARE(f.client.calls.size(), 1); // the list only: the deletion waits for the pause
        // std::exchange nulls the fixture's pointer, so nothing later touches the deleted view.
        delete std::exchange(f.view, nullptr); // another tab comes on screen
        // Even with the view gone, the end of the pause sends the deletion, and the answer that
        // follows must be taken without the view.
        f.delay.finishAll();
        QCOMPARE(f.client.calls.last(), QStringLiteral("delete ") + item.id.toString(QUuid::WithoutBraces));
        f.client.answerDone();
    }

    void failedDeletionKeepsTheRow()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        const KnowledgeItem item = f.row(QStringLiteral("Product documentation"))->item();
        f.view->requestDelete(item);
        f.view->confirmDelete();
        f.delay.finishAll();
        // The deletion fails after the pause, and a forbidden answer becomes "Access forbidden" in
        // the banner.
        f.client.fail(APIError::forbidden());
        QVERIFY(f.row(QStringLiteral("Product documentation")));
        // The row stays, and its delete button is enabled again so the user can retry.
        QVERIFY(f.row(QStringLiteral("Product documentation"))->findChild<QWidget *>(QStringLiteral("delete"))->isEnabled());
        QCOMPARE(f.bannerText(QStringLiteral("errorBanner")), QStringLiteral("Failed to delete knowledge item: Access forbidden"));
    }

    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<std::optional<QString>>("baseUrl");
        QTest::addColumn<QString>("opened");
        // Only http and https addresses that parse are opened.
        QTest::newRow("https") << std::optional<QString>("https://docs.example.com/pulse") << "https://docs.example.com/pulse";
        // Scheme case is ignored, and the opened URL carries it in lower case.
        QTest::newRow("http, scheme in capitals") << std::optional<QString>("HTTP://docs.example.com") << "http://docs.example.com";
        QTest::newRow("empty") << std::optional<QString>("") << "";
        // The space makes the address invalid, so nothing opens although the scheme is http.
        QTest::newRow("not an address") << std::optional<QString>("http://exa mple.com") << "";
        QTest::newRow("local file") << std::optional<QString>("file:///etc/passwd") << "";
        QTest::newRow("script") << std::optional<QString>("javascript:alert(1)") << "";
        QTest::newRow("custom scheme") << std::optional<QString>("verbalo://oauth/callback?code=x") << "";
        QTest::newRow("none") << std::optional<QString>() << "";
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(std::optional<QString>, baseUrl);
        QFETCH(QString, opened);
        ScreenFixture f;
        KnowledgeItem item = make(QStringLiteral("Site"), KnowledgeItemType::url);
        item.baseUrl = baseUrl;
        f.client.answerList({item});
        // Rows without an open button have the item passed straight to openItemURL, so the view
        // also refuses these addresses and does not only hide the button.
        if (auto *open = f.row(QStringLiteral("Site"))->findChild<QWidget *>(QStringLiteral("openUrl")))
            f.click(open);
        else
            f.view->openItemURL(item);
        // Nothing is opened for a refused address; otherwise exactly one URL is opened.
        QCOMPARE(f.browser.opened().size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(f.browser.opened().first().toString(), opened);
    }

    void editOpensTheFormForThatItem()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        // Twice, to prove that after closing, the same form can open again on a fresh sheet.
        for (int time = 0; time < 2; ++time) {
            f.clickRow(QStringLiteral("Product documentation"), QStringLiteral("edit"));
            // The edit mode's identifier is "edit-" followed by the item's id in upper case, with
            // no braces.
            QCOMPARE(f.view->formMode()->identifier(), QStringLiteral("edit-5F0C2D1E-8A4B-4C3D-9E2F-1A7B6C5D4E02"));
            auto *form = f.view->formSheet()->findChild<KnowledgeItemFormView *>();
            QVERIFY(form->isEditing());
            QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("name"))->text(), QStringLiteral("Product documentation"));
            // The sheet covers the window and takes its clicks.
            QCOMPARE(f.view->formSheet()->parentWidget(), &f.window);
            f.click(form->findChild<QWidget *>(QStringLiteral("close")));
            // Closing clears the form mode at once; the sheet goes later, hence QTRY_VERIFY.
            QVERIFY(!f.view->formMode());
            QTRY_VERIFY(!f.view->formSheet());
        }
    }

    void savedItemsReachTheListThroughTheViewModel()
    {
        ScreenFixture f;
        f.client.answerList(fixture());
        f.view->editItem(f.row(QStringLiteral("Product documentation"))->item());
        auto *form = f.view->formSheet()->findChild<KnowledgeItemFormView *>();
        form->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Pulse docs"));
        // Submitting sends the update through the view model; the client's answer below completes
        // it.
        f.click(form->findChild<QWidget *>(QStringLiteral("submit")));
        KnowledgeItem changed = fixture().at(1);
        changed.name = QStringLiteral("Pulse docs");
        // The answer is the fixture's item at index 1 renamed, so it replaces the edited row.
        f.client.answerItem(changed);
        QVERIFY(f.row(QStringLiteral("Pulse docs")));
        // A successful save closes the form and shows the update banner.
        QVERIFY(!f.view->formMode());
        QCOMPARE(f.bannerText(QStringLiteral("successBanner")), QStringLiteral("Knowledge item updated successfully"));
    }

    void sheetGoesWithTheScreen()
    {
        ScreenFixture f;
        f.client.answerList({});
        f.view->showAddForm();
        // QPointer becomes null once the sheet is destroyed.
        QPointer<SheetOverlay> sheet = f.view->formSheet();
        QVERIFY(sheet);
        // The sheet's parent is the window, yet deleting the view destroys it too.
        delete f.view;
        QVERIFY(!sheet);
    }

    // An item whose content the backend could not read says why, in the danger colour, under its
    // name; one without a note still says that its text could not be read.
    void aRowSaysWhyItsContentCouldNotBeRead()
    {
        ScreenFixture f;
        KnowledgeItem scan = make(QStringLiteral("Scan"));
        // A failed reading with a note shows that note.
        scan.indexingStatus = QStringLiteral("failed");
        scan.indexingNote = QStringLiteral("No text was found in the document");
        KnowledgeItem refused = make(QStringLiteral("Refused"), KnowledgeItemType::url);
        // A refused reading without a note gets the fixed text checked below.
        refused.indexingStatus = QStringLiteral("refused");
        KnowledgeItem indexed = make(QStringLiteral("Indexed"));
        indexed.indexingStatus = QStringLiteral("indexed");
        f.client.answerList({scan, refused, indexed, make(QStringLiteral("Plain"))});

        const auto note = [&f](const QString &name) {
            return f.row(name)->findChild<QLabel *>(QStringLiteral("readingFailedNote"));
        };
        QVERIFY(note(QStringLiteral("Scan"))->isVisibleTo(&f.window));
        QCOMPARE(note(QStringLiteral("Scan"))->text(), QStringLiteral("No text was found in the document"));
        QCOMPARE(note(QStringLiteral("Refused"))->text(), QStringLiteral("Its text could not be read"));
        // Neither an indexed item nor one without any status gets a failure note.
        QVERIFY(!note(QStringLiteral("Indexed")));
        QVERIFY(!note(QStringLiteral("Plain")));
        // The note lies inside its row, below the name.
        KnowledgeItemRow *row = f.row(QStringLiteral("Scan"));
        // The note's rectangle in the row's coordinates, so it can be compared with the row and
        // the name.
        const QRect noteArea(note(QStringLiteral("Scan"))->mapTo(row, QPoint()), note(QStringLiteral("Scan"))->size());
        QVERIFY(row->rect().contains(noteArea));
        const QLabel *name = row->findChild<QLabel *>(QStringLiteral("name"));
        // The note's top is no higher than the name's bottom edge, so it lies below the name.
        QVERIFY(noteArea.top() >= name->mapTo(row, QPoint(0, name->height())).y());
    }

    void notesAndBadgesReadInBothSchemes_data() { addColourSchemeRows(); }

    // The orange note of a text cut short and the red one of a text not read stand out at 4.5:1 from
    // the row they lie on; the "URL" badge's tint is set off from the row, the "File" badge lies
    // on the secondary background at 0.5.
    void notesAndBadgesReadInBothSchemes()
    {
        QFETCH(ColorScheme, scheme);
        ScreenFixture f(scheme);
        KnowledgeItem cut = make(QStringLiteral("Long"));
        cut.indexingStatus = QStringLiteral("cut");
        cut.indexingNote = QStringLiteral("Only the first part of the text was added");
        KnowledgeItem scan = make(QStringLiteral("Scan"));
        scan.indexingStatus = QStringLiteral("failed");
        scan.indexingNote = QStringLiteral("No text was found in the document");
        f.client.answerList({cut, scan, make(QStringLiteral("Site"), KnowledgeItemType::url)});
        for (const auto &[name, noteName] : {std::pair{QStringLiteral("Long"), QStringLiteral("readingCutNote")},
                                             std::pair{QStringLiteral("Scan"), QStringLiteral("readingFailedNote")}}) {
            KnowledgeItemRow *row = f.row(name);
            auto *note = row->findChild<QLabel *>(noteName);
            QVERIFY(note && note->isVisibleTo(&f.window));
            // Measures the drawn note against the pixels behind it on the window, so the row's
            // real background counts.
            const double ratio = drawnContrast(f.window, *note);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(noteName).arg(ratio)));
        }
        const QImage drawn = f.window.grab().toImage();
        const auto badgeOn = [&f, &drawn](const QString &name) {
            auto *badge = f.row(name)->findChild<QWidget *>(QStringLiteral("typeBadge"));
            // Samples a pixel 3 px inside the badge at half its height, and another 6 px to its
            // left, 3 px outside the badge on the row.
            const QPoint inside = badge->mapTo(&f.window, QPoint(3, badge->height() / 2));
            return std::pair{drawn.pixelColor(inside), drawn.pixelColor(inside - QPoint(6, 0))};
        };
        const auto [urlTint, urlRow] = badgeOn(QStringLiteral("Site"));
        // The URL badge's tint must differ from the row by more than the tolerance of 5.
        QVERIFY2(!nearColour(urlTint, urlRow, 5), qPrintable(urlTint.name() + QStringLiteral(" on ") + urlRow.name()));
        const auto [fileTint, fileRow] = badgeOn(QStringLiteral("Long"));
        const QColor grey = Color::secondaryBackground().resolve(scheme);
        // The expected File badge is the mean of the secondary background and the row per channel:
        // red channels of 0.9 and 1.0 give 0.95.
        const QColor expected = QColor::fromRgbF((grey.redF() + fileRow.redF()) / 2, (grey.greenF() + fileRow.greenF()) / 2,
                                                 (grey.blueF() + fileRow.blueF()) / 2);
        // Allows a tolerance of 2 for rounding when drawing.
        QVERIFY2(nearColour(fileTint, expected, 2),
                 qPrintable(fileTint.name() + QStringLiteral(" where ") + expected.name() + QStringLiteral(" was due")));
    }

    void screensInBothSchemes_data() { addColourSchemeRows(); }

    void screensInBothSchemes()
    {
        QFETCH(ColorScheme, scheme);
        ScreenFixture f(scheme);
        const auto titleColour = [&f] {
            return f.view->findChild<QLabel *>(QStringLiteral("title"))->palette().color(QPalette::WindowText);
        };
        // Before any data arrives, the title and background already use the scheme's colours.
        QCOMPARE(titleColour(), Color::textPrimary().resolve(scheme));
        QCOMPARE(f.view->palette().color(QPalette::Window), Color::appBackground().resolve(scheme));

        f.client.answerList({});
        saveScreenshot(f.window.grab(), QStringLiteral("knowledge-empty"), scheme);

        QList<KnowledgeItem> items = fixture();
        KnowledgeItem guide = make(QStringLiteral("Implementation guide"), KnowledgeItemType::url);
        guide.description = QStringLiteral("Step-by-step rollout plan for new customers: data connectors, roles, dashboards and training.");
        // Inserted at 1, then pushed to 2 when the scan goes in at 1 below; editItem(items.at(2))
        // opens this guide.
        items.insert(1, guide);
        KnowledgeItem scan = make(QStringLiteral("Signed contract (scan)"));
        scan.indexingStatus = QStringLiteral("failed");
        scan.indexingNote = QStringLiteral("No text was found in the document: a scanned page or an image holds none "
                                           "that can be read");
        items.insert(1, scan);
        // The refresh starts a second list call, which the next answer completes with the extended
        // list.
        auto refreshing = f.view->refreshList();
        f.client.answerList(items);
        f.viewModel()->setSuccessMessage(QStringLiteral("Knowledge item created successfully"));
        saveScreenshot(f.window.grab(), QStringLiteral("knowledge-list"), scheme);

        f.view->showAddForm();
        auto *addForm = f.view->formSheet()->findChild<KnowledgeItemFormView *>();
        addForm->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Security whitepaper"));
        // Validation is run so the add form is captured with its checks applied.
        addForm->validateForm();
        saveScreenshot(f.window.grab(), QStringLiteral("knowledge-form-add"), scheme);
        addForm->findChild<QWidget *>(QStringLiteral("close"))->setFocus();
        QTest::mouseClick(addForm->findChild<QWidget *>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY(!f.view->formSheet());

        f.view->editItem(items.at(2));
        QVERIFY(f.view->formSheet());
        saveScreenshot(f.window.grab(), QStringLiteral("knowledge-form-edit"), scheme);
        QTest::mouseClick(f.view->formSheet()->findChild<QWidget *>(QStringLiteral("close")), Qt::LeftButton);
        QTRY_VERIFY(!f.view->formSheet());

        // Clears the success banner so the delete screenshot shows only the confirmation.
        f.viewModel()->setSuccessMessage(std::nullopt);
        f.view->requestDelete(items.at(0));
        QVERIFY(f.view->deleteConfirmation());
        saveScreenshot(f.window.grab(), QStringLiteral("knowledge-delete"), scheme);
        // Cancels, so the scheme switch below runs with no dialog up.
        f.view->cancelDelete();

        // The other scheme re-colours what is on screen in place.
        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        // Switching the scheme recolours what is already shown.
        f.appearance.setColorScheme(other);
        QCOMPARE(titleColour(), Color::textPrimary().resolve(other));
        // No rows are lost when the scheme changes.
        QCOMPARE(f.rows().size(), items.size());
    }
};

QTEST_MAIN(KnowledgeScreenTest)
#include "tst_knowledge_screen.moc"
