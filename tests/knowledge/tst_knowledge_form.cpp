// The add and edit form: its two modes, the field checks, the file read when submitting, the
// request it builds for each type, and its buttons while a request is in flight.
#include "api/api_error.h"
#include "app/dialog_file_picker.h"
#include "fake_knowledge_client.h"
#include "knowledge/file_box.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_file_reader.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge_items.h"
#include "support/fake_appearance.h"
#include "support/fake_file_picker.h"
#include "support/keyboard_walk.h"
#include "support/task_runner.h"
#include "ui/color.h"
#include "ui/filled_button.h"
#include "ui/focus_ring.h"
#include "ui/segmented_picker.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace KnowledgeItems;

namespace {

// One form with what it works with, the list already loaded.
struct FormFixture
{
    // Members are built top to bottom and destroyed in reverse, so the form, declared last, is
    // destroyed first, while the view model, client and picker it was given still exist.
    FakeAppearance appearance{ColorScheme::light};
    FakeKnowledgeClient client;
    // The view model keeps the client's address, so the client has to be declared above it.
    KnowledgeBaseViewModel viewModel{&client};
    FakeFilePicker picker;
    // Counts calls of the success callback handed to the form; a refused, failed or dismissed form
    // must leave it at 0.
    int successes = 0;
    std::unique_ptr<KnowledgeItemFormView> form;

    // Without an item the form is in add mode; with one it is in edit mode and starts from that
    // item's fields.
    explicit FormFixture(std::optional<KnowledgeItem> editItem = std::nullopt)
    {
        // The fake client answers the list request at once, with the edited item alone or with
        // nothing, so the form starts against a loaded list.
        client.answerList(editItem ? QList<KnowledgeItem>{*editItem} : QList<KnowledgeItem>{});
        // The success lambda captures this, so the form must not outlive the fixture; owning it
        // through a member guarantees that.
        form = std::make_unique<KnowledgeItemFormView>(
            &viewModel, editItem, [this] { ++successes; }, &picker);
        // Shown so that isVisibleTo, grabs and keyboard focus work on a laid-out form.
        form->show();
    }

    // findChild gives nullptr when no child has this name and type, which
    // editModeStartsFromTheItem relies on to see that the type picker is absent.
    template<typename T = QWidget>
    T *child(const QString &name) const
    {
        return form->findChild<T *>(name);
    }
    // A missing child counts as not shown; isVisibleTo asks whether the widget shows inside the
    // form, not whether the form's window is on screen.
    bool shows(const QString &name) const
    {
        const QWidget *widget = child(name);
        return widget && widget->isVisibleTo(form.get());
    }
    // Precondition: the form has a QLabel of this name.
    QString text(const QString &name) const { return child<QLabel>(name)->text(); }
    // setText replaces the whole text at once and sends no key events, unlike QTest::keyClicks in
    // typingClearsOnlyItsOwnError.
    void type(const QString &field, const QString &text) const { child<QLineEdit>(field)->setText(text); }
    // Clicks the centre of the named child; the child must exist.
    void click(const QString &name) const { QTest::mouseClick(child(name), Qt::LeftButton); }
    // The click opens a request on the fake picker, and choose then answers it with this one path,
    // in the same way fail and cancel answer it in pickingFiles.
    void chooseFile(const QString &path)
    {
        click(QStringLiteral("fileBox"));
        picker.choose({path});
    }
};

// WriteOnly creates or truncates, so writing an existing name again replaces its bytes; an open
// failure or short write ends the whole run with qFatal. Returning the path lets a call sit inside
// chooseFile.
QString writeFile(const QTemporaryDir &directory, const QString &name, const QByteArray &bytes)
{
    const QString path = directory.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// An address item with a description, discovery on and two sub-addresses; its name, type and base
// address come from make.
KnowledgeItem webItem()
{
    KnowledgeItem item = make(QStringLiteral("Docs"), KnowledgeItemType::url);
    item.description = QStringLiteral("Product docs");
    item.discoverSubUrls = true;
    item.subUrls =
        QList<QString>{QStringLiteral("https://docs.example.com/a"), QStringLiteral("https://docs.example.com/b")};
    return item;
}

} // namespace

class KnowledgeFormTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Add mode starts on the file type, with the file box shown and the address fields hidden.
    void addModeShowsTheFieldsOfTheChosenType()
    {
        FormFixture f;
        QCOMPARE(f.text(QStringLiteral("formTitle")), QStringLiteral("Add Knowledge Item"));
        QCOMPARE(f.child<FilledButton>(QStringLiteral("submit"))->text(), QStringLiteral("Create"));
        QCOMPARE(f.child<SegmentedPicker>(QStringLiteral("type"))->segments(),
                 (QStringList{QStringLiteral("File Upload"), QStringLiteral("URL / Website")}));
        QCOMPARE(f.form->selectedType(), KnowledgeItemType::file);
        QVERIFY(f.shows(QStringLiteral("fileBox")));
        QVERIFY(!f.shows(QStringLiteral("baseUrl")));
        QCOMPARE(f.child<FileBox>(QStringLiteral("fileBox"))->text(), QStringLiteral("Click to upload file"));

        // Index 1 is "URL / Website", the second of the segments compared above.
        f.child<SegmentedPicker>(QStringLiteral("type"))->setCurrentIndex(1);
        QCOMPARE(f.form->selectedType(), KnowledgeItemType::url);
        QVERIFY(f.shows(QStringLiteral("baseUrl")));
        QVERIFY(f.shows(QStringLiteral("discoverSubUrls")));
        QVERIFY(!f.shows(QStringLiteral("fileBox")));
        // "Discover Sub-URLs" is a switch: a click or Space turns it on and off.
        auto *discover = f.child<QAbstractButton>(QStringLiteral("discoverSubUrls"));
        QVERIFY(!discover->isChecked());
        QTest::mouseClick(discover, Qt::LeftButton);
        QVERIFY(discover->isChecked());
        discover->setFocus();
        QTest::keyClick(discover, Qt::Key_Space);
        QVERIFY(!discover->isChecked());
        // The sub-address editor belongs to editing.
        f.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->setChecked(true);
        QVERIFY(!f.shows(QStringLiteral("subUrls")));
        // The form stays within its maximum height and has exactly its fixed width.
        QVERIFY(f.form->height() <= KnowledgeItemFormView::kMaximumHeight);
        QCOMPARE(f.form->width(), KnowledgeItemFormView::kWidth);
    }

    // An address entered with Tab and typing alone: every Tab lands on a field or a button
    // (never the scroll area, where typing would be lost), the arrow keys choose the type, Space
    // turns the switch on and presses "Create", and what was typed is what is sent.
    void tabAndTypingFillEveryField()
    {
        using namespace KeyboardWalk;
        // Keyboard focus and key events need the form's window to be active, hence the wait before
        // any typing.
        FormFixture f;
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        typeInto(QStringLiteral("name"), QStringLiteral("Docs"));
        tabPastButtonsTo(QStringLiteral("type"));
        // Right moves the type picker from its first segment, the file type, to the address type.
        QTest::keyClick(focused(), Qt::Key_Right);
        QCOMPARE(f.form->selectedType(), KnowledgeItemType::url);
        typeInto(QStringLiteral("description"), QStringLiteral("All of the docs"));
        typeInto(QStringLiteral("baseUrl"), QStringLiteral("https://docs.example.com"));
        tabPastButtonsTo(QStringLiteral("discoverSubUrls"));
        QTest::keyClick(focused(), Qt::Key_Space);
        tabPastButtonsTo(QStringLiteral("submit"));
        QTest::keyClick(focused(), Qt::Key_Space);

        // Compared at once, with no QTRY: an address item has no file to check, so the request is
        // sent during the Space press.
        QCOMPARE(f.client.creates.size(), 1);
        const CreateKnowledgeItemRequest &sent = f.client.creates.first();
        QCOMPARE(sent.name, QStringLiteral("Docs"));
        QCOMPARE(sent.type, KnowledgeItemType::url);
        QCOMPARE(sent.description, std::optional<QString>(QStringLiteral("All of the docs")));
        QCOMPARE(sent.baseUrl, std::optional<QString>(QStringLiteral("https://docs.example.com")));
        QVERIFY(sent.discoverSubUrls);
    }

    // A file item by keyboard alone: the focused name field turns its border to the accent, the
    // file box shows the focus ring and opens the picker with Return, and Return on "Create"
    // keeps the focus in the footer while it works (never on the close button, where the next
    // Return would throw the form away) and back on "Create" after a failure.
    void aFileItemByKeyboardKeepsTheFocusOnTheForm()
    {
        using namespace KeyboardWalk;
        QTemporaryDir directory;
        FormFixture f;
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        auto *name = f.child<QLineEdit>(QStringLiteral("name"));
        // Reads the form's rendered pixel at the field's left edge, halfway down, where its border
        // is drawn.
        const auto borderOf = [&](QWidget *field) {
            const QImage shot = f.form->grab().toImage();
            return shot.pixel(field->mapTo(f.form.get(), QPoint(0, field->height() / 2)));
        };
        // Sampled before the field has focus, so the check below shows that the colour changes
        // with focus.
        const QRgb unfocused = borderOf(name);
        typeInto(QStringLiteral("name"), QStringLiteral("Price list"));
        QCOMPARE(QColor(borderOf(name)), Color::accentPrimary().current());
        // Without this, the accent comparison could pass on a border that was never different.
        QVERIFY(QColor(unfocused) != Color::accentPrimary().current());

        // At most four Tabs, so a tab order that never reaches the file box fails at the
        // comparison instead of looping.
        for (int step = 0; step < 4 && focused()->objectName() != QLatin1String("fileBox"); ++step)
            tab();
        QCOMPARE(focused()->objectName(), QStringLiteral("fileBox"));
        QVERIFY(FocusRing::of(focused()) && FocusRing::of(focused())->isVisible());
        QTest::keyClick(focused(), Qt::Key_Return);
        // Return on the file box asks the picker once, as a click does.
        QCOMPARE(f.picker.requests(), 1);
        f.picker.choose({writeFile(directory, QStringLiteral("price list.pdf"), "%PDF-1.4")});
        // After the picker answers, the focus is still on the file box.
        QCOMPARE(focused()->objectName(), QStringLiteral("fileBox"));

        tabPastButtonsTo(QStringLiteral("submit"));
        QWidget *submit = focused();
        QTest::keyClick(submit, Qt::Key_Return);
        // A file item is sent only after its file has been checked, hence QTRY; the fake client
        // then holds the request unanswered.
        QTRY_COMPARE(f.client.creates.size(), 1);
        // While the request is in flight "Create" is disabled, yet the focus must stay on the
        // form's footer.
        QVERIFY(!submit->isEnabled());
        QVERIFY(focused());
        QVERIFY2(focused()->objectName() != QLatin1String("close"), "the close button took the focus");
        // Return and Space on whatever now has the focus must leave the form open.
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClick(focused(), Qt::Key_Space);
        QVERIFY(f.form->isVisible());

        // Answering the pending request with an error ends the flight: "Create" is enabled again,
        // the focus returns to it, and success is never reported.
        f.client.fail(APIError::forbidden());
        QTRY_VERIFY(submit->isEnabled());
        QCOMPARE(focused(), submit);
        QCOMPARE(f.successes, 0);
    }

    // Edit mode retitles the form, relabels the button "Update", drops the type picker and fills
    // each field from the item.
    void editModeStartsFromTheItem()
    {
        FormFixture web(webItem());
        QCOMPARE(web.text(QStringLiteral("formTitle")), QStringLiteral("Edit Knowledge Item"));
        QCOMPARE(web.child<FilledButton>(QStringLiteral("submit"))->text(), QStringLiteral("Update"));
        QVERIFY(!web.child(QStringLiteral("type")));
        QCOMPARE(web.child<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("Docs"));
        QCOMPARE(web.child<QPlainTextEdit>(QStringLiteral("description"))->toPlainText(),
                 QStringLiteral("Product docs"));
        QCOMPARE(web.child<QLineEdit>(QStringLiteral("baseUrl"))->text(),
                 QStringLiteral("https://docs.example.com/docs"));
        QVERIFY(web.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->isChecked());
        // In edit mode the sub-address editor shows while discovery is on, one address per line
        // joined with a newline.
        QVERIFY(web.shows(QStringLiteral("subUrls")));
        QCOMPARE(web.child<QPlainTextEdit>(QStringLiteral("subUrls"))->toPlainText(),
                 QStringLiteral("https://docs.example.com/a\nhttps://docs.example.com/b"));
        web.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->setChecked(false);
        QVERIFY(!web.shows(QStringLiteral("subUrls")));

        // An item made from a name alone is shown as a file item: file box on, address field off.
        FormFixture file(make(QStringLiteral("Pricing")));
        QVERIFY(file.shows(QStringLiteral("fileBox")));
        QVERIFY(!file.shows(QStringLiteral("baseUrl")));
        // In edit mode the file box asks for a replacement rather than a first file.
        QCOMPARE(file.child<FileBox>(QStringLiteral("fileBox"))->text(), QStringLiteral("Upload new file to replace"));
        QVERIFY(
            file.form->findChildren<QLabel *>().end()
            != std::find_if(file.form->findChildren<QLabel *>().begin(), file.form->findChildren<QLabel *>().end(),
                            [](QLabel *label) { return label->text() == QStringLiteral("Replace File (optional)"); }));
    }

    // Each row lists the expected errors in the order name, address, file; an empty string means
    // no error.
    void fieldChecks_data()
    {
        QTest::addColumn<bool>("isUrl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("errors"); // name, address, file
        // A null QString, the same value value_or(QString()) gives in fieldChecks for a missing
        // error, so whole lists compare.
        const QString none;
        // clang-format off
        QTest::newRow("blank name") << false << " \t " << none << true << QStringList{"Name is required", none, none};
        // The name is trimmed only to test for blankness: "  Pricing  " passes.
        QTest::newRow("name with blanks around") << false << "  Pricing  " << none << true << QStringList{none, none, none};
        QTest::newRow("no file") << false << "Pricing" << none << false << QStringList{none, none, "File is required for FILE type"};
        // An address of blanks counts as missing, not as invalid.
        QTest::newRow("blank address") << true << "Docs" << "   " << false << QStringList{none, "URL is required for URL type", none};
        // The address is not trimmed before its prefix check, so one leading blank makes it
        // invalid.
        QTest::newRow("leading blank") << true << "Docs" << " https://docs.example.com" << false << QStringList{none, "Please enter a valid URL (must start with http:// or https://)", none};
        QTest::newRow("other scheme") << true << "Docs" << "ftp://docs.example.com" << false << QStringList{none, "Please enter a valid URL (must start with http:// or https://)", none};
        // The scheme check ignores case.
        QTest::newRow("capital scheme") << true << "Docs" << "HTTPS://Docs.Example.com" << false << QStringList{none, none, none};
        QTest::newRow("scheme alone") << true << "Docs" << "http://" << false << QStringList{none, none, none};
        // An address item needs no file, so only the name and address errors appear.
        QTest::newRow("everything missing") << true << "" << "" << false << QStringList{"Name is required", "URL is required for URL type", none};
        // clang-format on
    }

    void fieldChecks()
    {
        QFETCH(bool, isUrl);
        QFETCH(QString, name);
        QFETCH(QString, baseUrl);
        QFETCH(bool, withFile);
        QFETCH(QStringList, errors);
        QTemporaryDir directory;
        FormFixture f;
        f.type(QStringLiteral("name"), name);
        // A file only when the row asks for one; the address rows never choose one.
        if (withFile)
            f.chooseFile(writeFile(directory, QStringLiteral("a.txt"), "x"));
        if (isUrl) {
            f.form->setSelectedType(KnowledgeItemType::url);
            f.type(QStringLiteral("baseUrl"), baseUrl);
        }
        // The form is valid exactly when all three errors are empty.
        const bool valid = errors == QStringList{QString(), QString(), QString()};
        QCOMPARE(f.form->validateForm(), valid);
        QCOMPARE((QStringList{f.form->nameError().value_or(QString()), f.form->baseUrlError().value_or(QString()),
                              f.form->fileError().value_or(QString())}),
                 errors);
        // The name error label is shown exactly when there is a name error, and shows its text.
        QCOMPARE(f.shows(QStringLiteral("nameError")), f.form->nameError().has_value());
        QCOMPARE(f.text(QStringLiteral("nameError")), f.form->nameError().value_or(QString()));
    }

    // Typing in a field clears that field's error only, even when the new text still fails the
    // check.
    void typingClearsOnlyItsOwnError()
    {
        FormFixture f;
        f.form->setSelectedType(KnowledgeItemType::url);
        QVERIFY(!f.form->validateForm());
        QVERIFY(f.form->nameError() && f.form->baseUrlError());
        // Real key events, since the field's error is cleared by typing; one space keeps the name
        // blank.
        QTest::keyClicks(f.child(QStringLiteral("name")), QStringLiteral(" ")); // still blank, error gone all the same
        QVERIFY(!f.form->nameError());
        QVERIFY(f.form->baseUrlError());
        QVERIFY(!f.shows(QStringLiteral("nameError")));
        // A new check adds texts and never clears one.
        f.type(QStringLiteral("baseUrl"), QStringLiteral("https://ok.example"));
        // On the file type, a new check brings back the name error and adds the file error.
        f.form->setSelectedType(KnowledgeItemType::file);
        QVERIFY(!f.form->validateForm());
        QVERIFY(f.form->nameError() && f.form->fileError());
    }

    void pickingFiles()
    {
        QTemporaryDir directory;
        FormFixture f;
        f.click(QStringLiteral("fileBox"));
        // The picker is asked for these content types in this order.
        QCOMPARE(f.picker.types(),
                 (QList<FileContentType>{FileContentType::data, FileContentType::pdf, FileContentType::plainText,
                                         FileContentType::text, FileContentType::json, FileContentType::xml}));
        // A failed pick sets "Failed to select file" and puts the file box in its error state.
        f.picker.fail();
        QCOMPARE(f.form->fileError(), std::optional<QString>(QStringLiteral("Failed to select file")));
        QVERIFY(f.child<FileBox>(QStringLiteral("fileBox"))->hasError());

        const QString first = writeFile(directory, QStringLiteral("first.pdf"), "1");
        f.chooseFile(first);
        QVERIFY(!f.form->fileError());
        QCOMPARE(f.child<FileBox>(QStringLiteral("fileBox"))->text(), QStringLiteral("first.pdf"));
        // After a pick the box shows the file's name, not its prompt.
        QVERIFY(f.child<FileBox>(QStringLiteral("fileBox"))->showsFileName());

        // Only a change of the chosen file clears the error; closing the picker changes nothing.
        f.click(QStringLiteral("fileBox"));
        f.picker.fail();
        // Choosing the same file again is no change, so the error stays.
        f.chooseFile(first);
        QVERIFY(f.form->fileError());
        f.click(QStringLiteral("fileBox"));
        // Closing the picker keeps the file already chosen.
        f.picker.cancel();
        QCOMPARE(f.form->selectedFile(), std::optional<QString>(first));
        // A different file is a change, so the error goes.
        f.chooseFile(writeFile(directory, QStringLiteral("second.pdf"), "2"));
        QVERIFY(!f.form->fileError());
    }

    void addingAFileSendsItsBytesAsTheyAreWhenSubmitted()
    {
        QTemporaryDir directory;
        FormFixture f;
        const QString path = writeFile(directory, QStringLiteral("price list.pdf"), "old");
        // Blanks around the name are kept in the request, as the comparison below shows.
        f.type(QStringLiteral("name"), QStringLiteral("  Price list  "));
        f.chooseFile(path);
        // The file is rewritten after being chosen; the request carries the path, so what the
        // client reads is these newer bytes.
        writeFile(directory, QStringLiteral("price list.pdf"), "%PDF-1.4 current");
        // An address typed before switching back to the file belongs to the other type.
        f.form->setSelectedType(KnowledgeItemType::url);
        f.type(QStringLiteral("baseUrl"), QStringLiteral("https://left.example"));
        f.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->setChecked(true);
        // Back on the file type, the address and discovery entered meanwhile are left out of the
        // request.
        f.form->setSelectedType(KnowledgeItemType::file);

        // Counts dismiss requests, so a success can be seen to close the form exactly once.
        QSignalSpy dismissed(f.form.get(), &KnowledgeItemFormView::dismissRequested);
        f.click(QStringLiteral("submit"));
        QTRY_COMPARE(f.client.creates.size(), 1); // once the file has been checked
        const CreateKnowledgeItemRequest &sent = f.client.creates.first();
        QCOMPARE(sent.name, QStringLiteral("  Price list  "));
        QCOMPARE(sent.type, KnowledgeItemType::file);
        QCOMPARE(sent.filePath, std::optional<QString>(path)); // read while it is sent
        QCOMPARE(sent.fileName, std::optional<QString>(QStringLiteral("price list.pdf")));
        // When adding, an empty description is absent from the request; when editing, it goes out
        // as an empty string.
        QVERIFY(!sent.description);
        QVERIFY(!sent.categoryName);
        QVERIFY(!sent.baseUrl);
        QVERIFY(!sent.discoverSubUrls);

        // In flight: both footer buttons off, the close button on.
        QCOMPARE(f.child<FilledButton>(QStringLiteral("submit"))->text(), QStringLiteral("Creating..."));
        QVERIFY(!f.child(QStringLiteral("submit"))->isEnabled());
        QVERIFY(!f.child(QStringLiteral("cancel"))->isEnabled());
        QVERIFY(f.child(QStringLiteral("close"))->isEnabled());
        // While a request is in flight, submitForm sends nothing more.
        f.form->submitForm(); // a second submit does nothing
        QCOMPARE(f.client.creates.size(), 1);

        // The client's answer calls the success callback once and asks once for the form to be
        // dismissed.
        f.client.answerItem(make(QStringLiteral("Price list")));
        QCOMPARE(f.successes, 1);
        QCOMPARE(dismissed.size(), 1);
    }

    // A file chosen before switching to the address type is not sent with the address.
    void addingAnAddressSendsNoFile()
    {
        QTemporaryDir directory;
        FormFixture f;
        f.type(QStringLiteral("name"), QStringLiteral("Docs"));
        f.chooseFile(writeFile(directory, QStringLiteral("chosen-first.pdf"), "x"));
        f.form->setSelectedType(KnowledgeItemType::url);
        f.type(QStringLiteral("baseUrl"), QStringLiteral("https://docs.example.com"));
        f.child<QPlainTextEdit>(QStringLiteral("description"))->setPlainText(QStringLiteral("All of the docs"));
        f.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->setChecked(true);
        // No file to check, so the request exists as soon as the click returns.
        f.click(QStringLiteral("submit"));
        const CreateKnowledgeItemRequest &sent = f.client.creates.first();
        QCOMPARE(sent.type, KnowledgeItemType::url);
        QCOMPARE(sent.baseUrl, std::optional<QString>(QStringLiteral("https://docs.example.com")));
        QCOMPARE(sent.description, std::optional<QString>(QStringLiteral("All of the docs")));
        QVERIFY(sent.discoverSubUrls);
        QVERIFY(!sent.filePath);
        QVERIFY(!sent.fileName);
    }

    // How the sub-address text becomes the sent list: each line trimmed, blank lines dropped,
    // order and duplicates kept.
    void editingAnAddressSendsItsFieldsAndClearedOnes_data()
    {
        QTest::addColumn<QString>("subUrlsText");
        QTest::addColumn<bool>("discover");
        QTest::addColumn<std::optional<QList<QString>>>("subUrls");
        QTest::newRow("two with blanks and an empty line")
            << "  https://a.example/x \n\n\thttps://a.example/y\t\n"
            << true << std::optional<QList<QString>>(QList<QString>{"https://a.example/x", "https://a.example/y"});
        // When no line has text, no list is sent at all, not an empty one.
        QTest::newRow("only blank lines") << " \n\t\n   " << true << std::optional<QList<QString>>();
        // With discovery off, the sub-addresses in the editor are still sent.
        QTest::newRow("discovery off keeps the loaded ones")
            << "https://docs.example.com/a\nhttps://docs.example.com/b" << false
            << std::optional<QList<QString>>(
                   QList<QString>{"https://docs.example.com/a", "https://docs.example.com/b"});
        QTest::newRow("duplicates stay") << "https://a.example\nhttps://a.example" << true
                                         << std::optional<QList<QString>>(
                                                QList<QString>{"https://a.example", "https://a.example"});
    }

    void editingAnAddressSendsItsFieldsAndClearedOnes()
    {
        QFETCH(QString, subUrlsText);
        QFETCH(bool, discover);
        QFETCH(std::optional<QList<QString>>, subUrls);
        const KnowledgeItem item = webItem();
        FormFixture f(item);
        // The form is in edit mode, so the sub-address editor exists.
        f.child<QPlainTextEdit>(QStringLiteral("subUrls"))->setPlainText(subUrlsText);
        f.child<QAbstractButton>(QStringLiteral("discoverSubUrls"))->setChecked(discover);
        f.child<QPlainTextEdit>(QStringLiteral("description"))->clear();
        f.click(QStringLiteral("submit"));
        // No QTRY: an address edit reads no file, so the update is sent during the click.
        QCOMPARE(f.client.updates.size(), 1);
        const UpdateKnowledgeItemRequest &sent = f.client.updates.first();
        QCOMPARE(sent.itemId, item.id);
        QCOMPARE(sent.name, std::optional<QString>(QStringLiteral("Docs")));
        // A cleared description is sent empty, so the backend clears it too.
        QCOMPARE(sent.description, std::optional<QString>(QString()));
        // The unchanged base address is sent as the item had it.
        QCOMPARE(sent.baseUrl, item.baseUrl);
        QCOMPARE(sent.discoverSubUrls, std::optional<bool>(discover));
        QCOMPARE(sent.subUrls, subUrls);
        QVERIFY(!sent.categoryName);
        QVERIFY(!sent.filePath);
        // No answer has come, so the update is still in flight.
        QCOMPARE(f.child<FilledButton>(QStringLiteral("submit"))->text(), QStringLiteral("Updating..."));
    }

    void editingAFileSendsNoAddressAndTheFileOnlyWhenChosen_data()
    {
        QTest::addColumn<bool>("discover");
        QTest::newRow("discovery off") << false;
        QTest::newRow("discovery on") << true;
    }

    // The discovery switch goes with every edit, a file item's too, as the item has it.
    void editingAFileSendsNoAddressAndTheFileOnlyWhenChosen()
    {
        QFETCH(bool, discover);
        QTemporaryDir directory;
        KnowledgeItem item = make(QStringLiteral("Pricing"));
        // Address fields left on a file item must not be sent with its edits.
        item.baseUrl = QStringLiteral("https://stale.example"); // not a field of a file item
        item.subUrls = QList<QString>{QStringLiteral("https://stale.example/a")};
        item.discoverSubUrls = discover;
        FormFixture f(item);
        // In edit mode a file item passes the checks without a new file.
        QVERIFY(f.form->validateForm());
        f.click(QStringLiteral("submit"));
        // takeFirst empties the list, so the later QTRY_COMPARE counts only the second send.
        UpdateKnowledgeItemRequest sent = f.client.updates.takeFirst();
        QVERIFY(!sent.filePath && !sent.fileName);
        QVERIFY(!sent.baseUrl && !sent.subUrls);
        QCOMPARE(sent.discoverSubUrls, std::optional<bool>(discover));
        // The description goes out as a present empty string, as in the address edit.
        QCOMPARE(sent.description, std::optional<QString>(QString()));

        // Refused: the sheet stays with what was entered and can be sent again, the file read anew;
        // the sheet itself says why (the screen's banner lies behind it), until the next try.
        const QString refusal =
            QStringLiteral("The company's uploaded files would pass its quota of 100 MB: it keeps "
                           "99.5 MB, and this file is 1.2 MB. Delete items it no longer needs to make room.");
        // A refusal leaves the form open with what was entered, and the submit button on again.
        f.client.fail(APIError::validationError(refusal));
        QCOMPARE(f.successes, 0);
        QVERIFY(f.child(QStringLiteral("submit"))->isEnabled());
        // The refusal reaches the view model's message and, below, the form's own error label.
        QCOMPARE(f.viewModel.errorMessage(), std::optional<QString>(refusal));
        QTRY_VERIFY(f.shows(QStringLiteral("submitError")));
        QCOMPARE(f.text(QStringLiteral("submitError")), refusal);
        QCOMPARE(f.form->submitError(), std::optional<QString>(refusal));
        // Clearing the view model's message leaves the form's copy shown.
        f.viewModel.setErrorMessage(std::nullopt); // the banner clears itself; the sheet keeps its text
        QVERIFY(f.shows(QStringLiteral("submitError")));
        const QString path = writeFile(directory, QStringLiteral("pricing-2026.csv"), "plan;price");
        f.chooseFile(path);
        // This second submit reads the newly chosen file, so it waits on the file check as before.
        f.click(QStringLiteral("submit"));
        QTRY_COMPARE(f.client.updates.size(), 1);
        // A new try hides the earlier refusal.
        QVERIFY(!f.shows(QStringLiteral("submitError")));
        sent = f.client.updates.takeFirst();
        QCOMPARE(sent.filePath, std::optional<QString>(path));
        QCOMPARE(sent.fileName, std::optional<QString>(QStringLiteral("pricing-2026.csv")));
    }

    void unreadableFileIsReportedInTheForm()
    {
        QTemporaryDir directory;
        FormFixture f;
        f.type(QStringLiteral("name"), QStringLiteral("Gone"));
        const QString path = writeFile(directory, QStringLiteral("gone.pdf"), "x");
        f.chooseFile(path);
        // The file is removed after it was chosen, so the failure can only appear when submit
        // reads it.
        QVERIFY(QFile::remove(path));
        f.click(QStringLiteral("submit"));
        QTRY_VERIFY(f.form->fileError());
        QVERIFY(f.client.creates.isEmpty());
        // A read failure sends nothing and leaves nothing in flight.
        QVERIFY(!f.viewModel.isSubmitting());
        QVERIFY(f.form->fileError());
        QVERIFY2(f.form->fileError()->startsWith(QStringLiteral("Failed to read file: ")),
                 qPrintable(*f.form->fileError()));
        // A reason follows the prefix, so the message is longer than the prefix alone.
        QVERIFY(f.form->fileError()->size() > QStringLiteral("Failed to read file: ").size());
        QVERIFY(f.shows(QStringLiteral("fileError")));

        // A folder cannot be read as a file either.
        f.chooseFile(directory.path());
        f.click(QStringLiteral("submit"));
        QTRY_VERIFY(f.form->fileError());
        QVERIFY(f.client.creates.isEmpty());
        QVERIFY2(f.form->fileError() && f.form->fileError()->startsWith(QStringLiteral("Failed to read file: ")),
                 qPrintable(f.form->fileError().value_or(QString())));
    }

    // A file larger than the backend takes in one upload is refused with the limit named, before
    // a byte of it is read or sent; one that fits goes to the client to be read while it is sent.
    void fileSizeIsCheckedBeforeReading_data()
    {
        // The limit is inclusive and in decimal megabytes: 25,000,000 bytes is sent, 25,000,001 is
        // refused.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("sent");
        // One unit everywhere: a megabyte is 1,000,000 bytes, and "25 MB" means 25,000,000.
        QTest::newRow("100 MB") << qint64(100'000'000) << false;
        // 25 × 1,048,576 = 26,214,400 bytes, which is over 25,000,000.
        QTest::newRow("25 MiB") << qint64(26'214'400) << false;
        QTest::newRow("old limit and a byte") << qint64(26'148'865) << false;
        QTest::newRow("one byte too many") << qint64(25'000'001) << false;
        QTest::newRow("exactly 25 MB") << qint64(25'000'000) << true;
    }

    void fileSizeIsCheckedBeforeReading()
    {
        QFETCH(qint64, size);
        QFETCH(bool, sent);
        QTemporaryDir directory;
        const QString path = writeFile(directory, QStringLiteral("scan.pdf"), "%PDF-1.4");
        // resize extends the file without writing the new bytes, so its size comes from metadata
        // and no large write is needed.
        QVERIFY(QFile::resize(path, size)); // sparse: nothing written
        FormFixture f;
        f.type(QStringLiteral("name"), QStringLiteral("Scan"));
        f.chooseFile(path);
        f.click(QStringLiteral("submit"));
        if (sent) {
            QTRY_COMPARE(f.client.creates.size(), 1);
            QCOMPARE(f.client.creates.first().filePath, std::optional<QString>(path));
            QVERIFY(!f.form->fileError());
            return;
        }
        QTRY_VERIFY(f.form->fileError());
        // The message is the one UploadSizes gives, and it names the 25 MB limit.
        QCOMPARE(*f.form->fileError(), UploadSizes::knowledgeFileTooLarge());
        QCOMPARE(*f.form->fileError(),
                 QStringLiteral("The file is larger than 25 MB, the most the knowledge base takes in one upload"));
        QVERIFY(f.shows(QStringLiteral("fileError")));
        QVERIFY(f.client.creates.isEmpty());
        // The refusal leaves the form ready for another file and another submit.
        QVERIFY(f.child(QStringLiteral("submit"))->isEnabled());
    }

    // Submitting an empty add form sets the name and file errors and starts nothing.
    void failedChecksSendNothing()
    {
        FormFixture f;
        f.click(QStringLiteral("submit"));
        QVERIFY(f.client.creates.isEmpty());
        QVERIFY(!f.viewModel.isSubmitting());
        QVERIFY(f.form->nameError() && f.form->fileError());
    }

    // Close and cancel each ask once to be dismissed, and neither reports success.
    void closeAndCancelAskToBeDismissed()
    {
        FormFixture f;
        QSignalSpy dismissed(f.form.get(), &KnowledgeItemFormView::dismissRequested);
        f.click(QStringLiteral("close"));
        f.click(QStringLiteral("cancel"));
        QCOMPARE(dismissed.size(), 2);
        QCOMPARE(f.successes, 0);
    }

    // nameFilter maps each content type to one name filter; data is the catch-all "All files (*)".
    void dialogNameFilters()
    {
        QCOMPARE(DialogFilePicker::nameFilter(FileContentType::data), QStringLiteral("All files (*)"));
        QVERIFY(DialogFilePicker::nameFilter(FileContentType::pdf).contains(QStringLiteral("*.pdf")));
        QVERIFY(DialogFilePicker::nameFilter(FileContentType::json).contains(QStringLiteral("*.json")));
        QVERIFY(DialogFilePicker::nameFilter(FileContentType::xml).contains(QStringLiteral("*.xml")));
        QVERIFY(DialogFilePicker::nameFilter(FileContentType::plainText).contains(QStringLiteral("*.txt")));
        // The text filter has its own label and includes *.txt, the same pattern as the plain text
        // filter.
        const QString text = DialogFilePicker::nameFilter(FileContentType::text);
        QVERIFY2(text.startsWith(QStringLiteral("Text files (")) && text.contains(QStringLiteral("*.txt")),
                 qPrintable(text.left(200)));
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test; the .moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(KnowledgeFormTest)
#include "tst_knowledge_form.moc"
