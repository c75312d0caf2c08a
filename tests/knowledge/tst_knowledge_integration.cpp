// The knowledge base end to end: the screen, its form and the client against the local backend,
// signed in as the demo admin. A PDF and a web address (served by a loopback server here) are
// added, edited and deleted; the list shows each change, and the instant answers find the text
// the backend extracted.
#include "api/base_api_service.h"
#include "api/transcript_item.h"
#include "knowledge/knowledge_base_api_service.h"
#include "knowledge/knowledge_base_view.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_file_reader.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge/knowledge_item_row.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/fake_delay.h"
#include "support/fake_file_picker.h"
#include "support/local_backend.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "support/test_pdf.h"
#include "ui/sheet_overlay.h"

#include "ui/destructive_confirmation.h"
#include "ui/liquid_glass_button.h"
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The instant-answer request of the floating assistant, reduced to one question.
struct AnswerRequest
{
    QUuid requestId;
    TranscriptItem currentMessage;
    QList<TranscriptItem> transcriptionMessageHistory;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("request_id", &AnswerRequest::requestId),
            jsonField("current_message", &AnswerRequest::currentMessage),
            jsonField("transcription_message_history", &AnswerRequest::transcriptionMessageHistory),
        };
    }
};

struct AnswerResponse
{
    QString responseText;

    static constexpr auto jsonFields() { return std::tuple{jsonField("response_text", &AnswerResponse::responseText)}; }
};

class AnswerClient : public BaseAPIService
{
public:
    using BaseAPIService::BaseAPIService;

    // The answer's text; empty when the request failed.
    QString answerTo(const QString &question)
    {
        AnswerRequest request;
        request.requestId = QUuid::createUuid();
        request.currentMessage.speaker = QStringLiteral("Others");
        request.currentMessage.text = question;
        request.currentMessage.timestamp = QDateTime::currentDateTimeUtc();
        const auto outcome = TestTasks::run(
            post<AnswerResponse>(QStringLiteral("/in-meeting-assistant/answer/question-saving"), request));
        return outcome.succeeded() ? outcome.value->responseText : QString();
    }
};

// Writes the bytes to a file of that name in the folder; its path, or empty when writing failed.
QString writtenFile(const QTemporaryDir &directory, const QString &name, const QByteArray &bytes)
{
    QFile file(directory.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

// How far this process has read into the file at path, by its open descriptors of it
// (/proc/self/fdinfo); none while it is not open.
std::optional<qint64> readPosition(const QString &path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    std::optional<qint64> furthest;
    for (const QString &descriptor : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(descriptors.filePath(descriptor)).symLinkTarget() != file)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + descriptor);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n')) {
            if (line.startsWith("pos:"))
                furthest = std::max(furthest.value_or(0), line.mid(4).trimmed().toLongLong());
        }
    }
    return furthest;
}

// The network of an upload of the file at path: at every step of an upload's progress, how far
// the file has been read beyond what has been sent.
class UploadWatch final : public QNetworkAccessManager
{
public:
    // Far more than the network takes at a time, far less than a file read whole.
    static constexpr qint64 kPieceBytes = 2 * 1000 * 1000;

    explicit UploadWatch(QString path)
        : m_path(std::move(path))
    {
    }

    // The most read beyond what had been sent at one step (-1 before the file was seen open).
    qint64 furthestLead() const { return m_furthestLead; }
    // The steps seen while the file was open.
    int steps() const { return m_steps; }
    // Whether the file was open while no more than half the body had gone out.
    bool wasOpenEarly() const { return m_openEarly; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *body) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, request, body);
        if (body) {
            connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
                const std::optional<qint64> read = readPosition(m_path);
                if (!read || total <= 0) // not open, or the reply's end
                    return;
                ++m_steps;
                m_openEarly = m_openEarly || sent <= total / 2;
                m_furthestLead = std::max(m_furthestLead, *read - sent);
            });
        }
        return reply;
    }

private:
    QString m_path;
    qint64 m_furthestLead = -1;
    int m_steps = 0;
    bool m_openEarly = false;
};

QByteArray page(const QString &title, const QString &paragraph)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p></body></html>")
        .arg(title, paragraph)
        .toUtf8();
}

} // namespace

class KnowledgeIntegrationTest : public QObject
{
    Q_OBJECT

private:
    KnowledgeItemRow *row(const QString &name) const
    {
        for (KnowledgeItemRow *row : m_view->findChildren<KnowledgeItemRow *>()) {
            if (row->item().name == name)
                return row;
        }
        return nullptr;
    }

    KnowledgeItemFormView *form() const
    {
        return m_view->formSheet() ? m_view->formSheet()->findChild<KnowledgeItemFormView *>() : nullptr;
    }

    // Submits the open form and waits for the backend's answer; true when the item was saved.
    bool submit()
    {
        QTest::mouseClick(form()->findChild<QWidget *>(QStringLiteral("submit")), Qt::LeftButton);
        // The file is read first, then sent: until the form closes or says what went wrong.
        const auto ended = [this] {
            return !m_view->formMode() || m_view->viewModel()->errorMessage() || (form() && form()->fileError());
        };
        if (!QTest::qWaitFor(ended, 20000))
            return false;
        return !m_view->viewModel()->errorMessage() && !m_view->formMode();
    }

    QList<KnowledgeItem> backendList(AppFixture &app) const
    {
        const auto outcome = TestTasks::run(app.knowledgeBaseAPIService.fetchKnowledgeItems(100, 0));
        return outcome.succeeded() ? *outcome.value : QList<KnowledgeItem>();
    }

    static std::optional<KnowledgeItem> named(const QList<KnowledgeItem> &items, const QString &name)
    {
        for (const KnowledgeItem &item : items) {
            if (item.name == name)
                return item;
        }
        return std::nullopt;
    }

    // The screen in a window the size of the main window's content area.
    void showScreen(QWidget &window, const KnowledgeBaseServices &services)
    {
        window.resize(960, 740);
        m_view = new KnowledgeBaseView(services, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        window.show();
    }

    // Opens the add form with the name typed and the file chosen, and submits it.
    void addFile(FakeFilePicker &picker, const QString &name, const QString &path)
    {
        m_view->showAddForm();
        form()->findChild<QLineEdit *>(QStringLiteral("name"))->setText(name);
        QTest::mouseClick(form()->findChild<QWidget *>(QStringLiteral("fileBox")), Qt::LeftButton);
        picker.choose({path});
        QTest::mouseClick(form()->findChild<QWidget *>(QStringLiteral("submit")), Qt::LeftButton);
    }

    KnowledgeBaseView *m_view = nullptr;

private Q_SLOTS:
    // A scanned PDF holds no text: its row, which starts as being read, comes to say so without a
    // refresh; a file larger than one upload may be is refused in the form, naming the limit,
    // and never reaches the backend.
    void filesTheBackendCannotUseSayWhy()
    {
        SignedInApp fixture;
        QVERIFY2(fixture.signedIn, fixture.server.output().constData());
        AppFixture &app = fixture.app;
        app.colorScheme.setColorScheme(ColorScheme::light);
        QTemporaryDir directory;
        // Two pages without text, as a scanner makes them.
        const QString scan = writtenFile(directory, QStringLiteral("scan.pdf"), testPdf({{}, {}}));
        QVERIFY(!scan.isEmpty());
        QFile huge(directory.filePath(QStringLiteral("huge.pdf")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(100) * 1024 * 1024)); // sparse
        huge.close();

        FakeDelay delay;
        FakeFilePicker picker;
        QWidget window;
        showScreen(window, {&app.knowledgeBaseAPIService, &delay, &picker});
        KnowledgeBaseViewModel *viewModel = m_view->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);

        addFile(picker, QStringLiteral("Scanned contract"), scan);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->formMode(), 10000);
        QVERIFY(row(QStringLiteral("Scanned contract")));
        QVERIFY(row(QStringLiteral("Scanned contract"))->item().isBeingRead());
        QTRY_VERIFY_WITH_TIMEOUT((delay.elapse(), row(QStringLiteral("Scanned contract"))->item().readingFailed()),
                                 20000);
        // The list is built anew with the row's new state, and Qt shows a card added to a shown
        // layout only when the events come round: the row may say so a moment before its note is
        // on screen.
        const auto failedNote = [this] {
            KnowledgeItemRow *scanned = row(QStringLiteral("Scanned contract"));
            return scanned ? scanned->findChild<QLabel *>(QStringLiteral("readingFailedNote")) : nullptr;
        };
        QTRY_VERIFY(failedNote() && failedNote()->isVisibleTo(&window));
        QCOMPARE(failedNote()->text(),
                 QStringLiteral("No text was found in the document: a scanned page or an image holds "
                                "none that can be read"));
        QVERIFY(!row(QStringLiteral("Pricing sheet 2025"))->findChild<QWidget *>(QStringLiteral("readingFailed")));

        const qsizetype listed = backendList(app).size();
        addFile(picker, QStringLiteral("Huge"), huge.fileName());
        QTRY_VERIFY_WITH_TIMEOUT(form()->fileError(), 10000);
        QCOMPARE(*form()->fileError(), UploadSizes::knowledgeFileTooLarge());
        QVERIFY(form()->fileError()->contains(QLatin1String("25 MB")));
        QVERIFY(!viewModel->errorMessage());
        QCOMPARE(backendList(app).size(), listed);
    }

    // A file of the most one upload may hold goes to the backend read a piece at a time as the
    // body goes out, never whole: at every step of the upload the file is open and read hardly
    // beyond what has been sent. (How long the window then answers nothing is measured by
    // bench_knowledge_upload.)
    void aLargeUploadReadsItsFileAPieceAtATime()
    {
        SignedInApp fixture;
        QVERIFY2(fixture.signedIn, fixture.server.output().constData());
        AppFixture &app = fixture.app;
        QTemporaryDir directory;
        QByteArray text;
        text.reserve(UploadSizes::kMaximumKnowledgeFileBytes);
        for (int line = 0; text.size() + 100 <= UploadSizes::kMaximumKnowledgeFileBytes; ++line)
            text += "Line " + QByteArray::number(line) + " of the large price list: one seat costs forty euros.\n";
        const QString path = writtenFile(directory, QStringLiteral("large price list.md"), text);
        QVERIFY(!path.isEmpty());

        UploadWatch network(path);
        KnowledgeBaseAPIService knowledge(network, app.knowledgeBaseAPIService.baseURL());
        FakeDelay delay;
        FakeFilePicker picker;
        QWidget window;
        showScreen(window, {&knowledge, &delay, &picker});
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->viewModel()->isLoading(), 10000);

        addFile(picker, QStringLiteral("Large price list"), path);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->formMode() || m_view->viewModel()->errorMessage(), 120000);
        QVERIFY2(!m_view->viewModel()->errorMessage(),
                 qPrintable(m_view->viewModel()->errorMessage().value_or(QString())));
        qInfo("read beyond what was sent: at most %lld bytes, over %d steps", network.furthestLead(),
              network.steps());
        QVERIFY2(network.wasOpenEarly(), "the file was not open while the first half of the body went out: "
                                         "it was read before the upload");
        QVERIFY2(network.furthestLead() <= UploadWatch::kPieceBytes,
                 qPrintable(QStringLiteral("%1 bytes of the file read beyond what had been sent")
                                .arg(network.furthestLead())));
        QVERIFY(named(backendList(app), QStringLiteral("Large price list")));
    }

    // What became of each upload shows where the user looks, in both schemes: a text cut to its
    // first part and a file still being read look unlike a fully indexed row; a scanned PDF gets
    // no success text, only the failure; the quota refusal shows in the open sheet, in the same
    // unit as every other size (a megabyte of 1,000,000 bytes).
    void resultsShowWhereTheUserLooks_data() { addColourSchemeRows(); }

    void resultsShowWhereTheUserLooks()
    {
        QFETCH(ColorScheme, scheme);
        SignedInApp fixture({QStringLiteral("--upload-quota-mb"), QStringLiteral("5")});
        QVERIFY2(fixture.signedIn, fixture.server.output().constData());
        AppFixture &app = fixture.app;
        app.colorScheme.setColorScheme(scheme);
        QTemporaryDir directory;
        // 2,100,000 bytes of text: more than the 2,000,000 characters an item's text keeps.
        const QString manual = writtenFile(directory, QStringLiteral("manual.txt"),
                                           QByteArray("Every pallet is scanned at the dock door.\n").repeated(50'000));
        const QString scan = writtenFile(directory, QStringLiteral("scan.pdf"), testPdf({{}, {}}));
        const QString large = writtenFile(directory, QStringLiteral("large.txt"),
                                          QByteArray("Freight is booked a week ahead.\n").repeated(93'750));
        QVERIFY(!manual.isEmpty() && !scan.isEmpty() && !large.isEmpty());

        FakeDelay delay;
        FakeFilePicker picker;
        QWidget window;
        showScreen(window, {&app.knowledgeBaseAPIService, &delay, &picker});
        KnowledgeBaseViewModel *viewModel = m_view->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);
        QStringList successes;
        QStringList errors;
        connect(viewModel, &KnowledgeBaseViewModel::successMessageChanged, &window,
                [&] { successes.append(viewModel->successMessage().value_or(QString())); });
        connect(viewModel, &KnowledgeBaseViewModel::errorMessageChanged, &window,
                [&] { errors.append(viewModel->errorMessage().value_or(QString())); });
        const auto shows = [this, &window](const QString &name, const QString &status) {
            auto *line = row(name) ? row(name)->findChild<QWidget *>(status) : nullptr;
            return line && line->isVisibleTo(&window);
        };
        const QStringList statuses{QStringLiteral("beingRead"), QStringLiteral("readingCut"),
                                   QStringLiteral("readingFailed")};
        const auto statusOf = [&](const QString &name) {
            QStringList shown;
            for (const QString &status : statuses) {
                if (shows(name, status))
                    shown.append(status);
            }
            return shown.join(QLatin1Char(','));
        };

        addFile(picker, QStringLiteral("Dock manual"), manual);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->formMode(), 10000);
        addFile(picker, QStringLiteral("Scanned contract"), scan);
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->formMode(), 10000);
        QTRY_COMPARE(statusOf(QStringLiteral("Scanned contract")), QStringLiteral("beingRead"));
        QCOMPARE(row(QStringLiteral("Scanned contract"))->findChild<QLabel *>(QStringLiteral("beingReadNote"))->text(),
                 QStringLiteral("Being read..."));
        QCOMPARE(statusOf(QStringLiteral("Pricing sheet 2025")), QString()); // indexed
        // Each item said it was created as soon as the backend made it, before its reading ended.
        QCOMPARE(viewModel->successMessage(), std::optional<QString>(QStringLiteral("Knowledge item created successfully")));
        const qsizetype announced = successes.size();
        saveScreenshot(&window, QStringLiteral("knowledge-being-read"), scheme);

        // Once the backend has read both, the next quiet check brings their outcome to the rows.
        const auto readByTheBackend = [&] {
            const QList<KnowledgeItem> items = backendList(app);
            const auto manualItem = named(items, QStringLiteral("Dock manual"));
            const auto scanItem = named(items, QStringLiteral("Scanned contract"));
            return manualItem && scanItem && !manualItem->isBeingRead() && !scanItem->isBeingRead();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readByTheBackend(), 60000);
        delay.elapse();
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(QStringLiteral("Dock manual")), QStringLiteral("readingCut"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(QStringLiteral("Scanned contract")), QStringLiteral("readingFailed"), 10000);
        QVERIFY(row(QStringLiteral("Dock manual"))
                    ->findChild<QLabel *>(QStringLiteral("readingCutNote"))
                    ->text()
                    .startsWith(QStringLiteral("Only the first part of the text was added")));
        // The readings' outcomes show in the rows only: no further banner, success or error.
        QCOMPARE(successes.mid(announced).filter(QStringLiteral("successfully")), QStringList());
        QCOMPARE(errors.filter(QStringLiteral("Scanned contract")), QStringList());
        saveScreenshot(&window, QStringLiteral("knowledge-read"), scheme);

        // 2.1 MB kept and 3 MB more pass the quota of 5 MB: the open sheet says so.
        const qsizetype listed = backendList(app).size();
        addFile(picker, QStringLiteral("Freight"), large);
        QTRY_VERIFY_WITH_TIMEOUT(form() && form()->submitError(), 10000);
        QCOMPARE(*form()->submitError(),
                 QStringLiteral("The company's uploaded files would pass its quota of 5 MB: it keeps 2.1 MB, and this "
                                "file is 3 MB. Delete items it no longer needs to make room."));
        auto *shown = form()->findChild<QLabel *>(QStringLiteral("submitError"));
        QVERIFY(shown && shown->isVisibleTo(&window));
        QCOMPARE(shown->text(), *form()->submitError());
        QVERIFY(form()->visibleRegion().contains(shown->mapTo(form(), shown->rect().center())));
        QCOMPARE(backendList(app).size(), listed);
        saveScreenshot(&window, QStringLiteral("knowledge-quota"), scheme);

        // The next try starts without the old text.
        form()->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QString());
        QTest::mouseClick(form()->findChild<QWidget *>(QStringLiteral("submit")), Qt::LeftButton);
        QVERIFY(form()->nameError());
        QVERIFY(form()->submitError()); // a check that fails sends nothing and keeps it
    }

    void addEditAndDeleteThroughTheScreen()
    {
        SignedInApp fixture({QStringLiteral("--allow-private-fetch")}); // the pages are served on loopback
        QVERIFY2(fixture.signedIn, fixture.server.output().constData());
        LocalBackend &server = fixture.server;
        AppFixture &app = fixture.app;
        app.colorScheme.setColorScheme(ColorScheme::light);
        AnswerClient answers(app.network, server.url());

        FakeBackend pages;
        pages.setReply(
            "GET", QStringLiteral("/audit-policy"),
            FakeReply::text(200,
                            page(QStringLiteral("Quillfeather audit policy"),
                                 QStringLiteral("Quillfeather keeps audit logs for 400 days before they are deleted.")),
                            "text/html; charset=utf-8"));
        pages.setReply("GET", QStringLiteral("/audit-policy-2026"),
                       FakeReply::text(200,
                                       page(QStringLiteral("Quillfeather audit policy 2026"),
                                            QStringLiteral("Since 2026 Quillfeather keeps audit logs for 730 days.")),
                                       "text/html; charset=utf-8"));
        QTemporaryDir directory;
        // A name with double quotes travels in the multipart header and comes back as it was.
        const QString pdfName = QStringLiteral("warranty \"2026\".pdf");
        const QString pdf =
            writtenFile(directory, pdfName,
                        testPdf({{QStringLiteral("Zephyrine sensor warranty"),
                                  QStringLiteral("Every Zephyrine vibration sensor carries a warranty of 37 months."),
                                  QStringLiteral("Replacement units ship within two business days.")}}));
        QVERIFY(!pdf.isEmpty());

        FakeDelay delay;
        FakeFilePicker picker;
        QWidget window;
        showScreen(window, {&app.knowledgeBaseAPIService, &delay, &picker});
        KnowledgeBaseViewModel *viewModel = m_view->viewModel();
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);
        QVERIFY2(!viewModel->errorMessage(), qPrintable(viewModel->errorMessage().value_or(QString())));
        QVERIFY(row(QStringLiteral("Pricing sheet 2025"))); // one of the demo items
        const qsizetype seeded = viewModel->knowledgeItems().size();

        // Add the PDF.
        QTest::mouseClick(m_view->findChild<QWidget *>(QStringLiteral("addItem")), Qt::LeftButton);
        form()->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Zephyrine warranty"));
        form()
            ->findChild<QPlainTextEdit *>(QStringLiteral("description"))
            ->setPlainText(QStringLiteral("Sensor warranty terms"));
        QTest::mouseClick(form()->findChild<QWidget *>(QStringLiteral("fileBox")), Qt::LeftButton);
        picker.choose({pdf});
        QVERIFY2(submit(), qPrintable(viewModel->errorMessage().value_or(QStringLiteral("form still open"))));
        QCOMPARE(viewModel->knowledgeItems().first().name, QStringLiteral("Zephyrine warranty"));
        QCOMPARE(viewModel->knowledgeItems().first().filePath, std::optional<QString>(pdfName));
        QVERIFY(row(QStringLiteral("Zephyrine warranty")));

        // Add the web address.
        m_view->showAddForm();
        form()->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Quillfeather audit policy"));
        form()->setSelectedType(KnowledgeItemType::url);
        form()
            ->findChild<QLineEdit *>(QStringLiteral("baseUrl"))
            ->setText(pages.baseURL() + QStringLiteral("/audit-policy"));
        QVERIFY2(submit(), qPrintable(viewModel->errorMessage().value_or(QStringLiteral("form still open"))));
        QVERIFY(row(QStringLiteral("Quillfeather audit policy")));
        QCOMPARE(viewModel->knowledgeItems().size(), seeded + 2);

        // The extracted texts answer questions.
        QTRY_VERIFY_WITH_TIMEOUT(answers.answerTo(QStringLiteral("How long is the warranty on Zephyrine sensors?"))
                                     .contains(QStringLiteral("37 months")),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(answers.answerTo(QStringLiteral("How long does Quillfeather keep audit logs?"))
                                     .contains(QStringLiteral("400 days")),
                                 20000);

        // Edit the PDF: a new name, the description cleared.
        QTest::mouseClick(row(QStringLiteral("Zephyrine warranty"))->findChild<QWidget *>(QStringLiteral("edit")),
                          Qt::LeftButton);
        form()->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Zephyrine sensor warranty"));
        form()->findChild<QPlainTextEdit *>(QStringLiteral("description"))->clear();
        QVERIFY2(submit(), qPrintable(viewModel->errorMessage().value_or(QStringLiteral("form still open"))));
        QVERIFY(row(QStringLiteral("Zephyrine sensor warranty")));
        QVERIFY(!row(QStringLiteral("Zephyrine warranty")));
        const std::optional<KnowledgeItem> stored =
            named(backendList(app), QStringLiteral("Zephyrine sensor warranty"));
        QVERIFY(stored);
        QCOMPARE(stored->description.value_or(QString()), QString());
        QCOMPARE(stored->filePath, std::optional<QString>(pdfName));

        // Edit the web item: another address, whose text replaces the old one.
        QTest::mouseClick(
            row(QStringLiteral("Quillfeather audit policy"))->findChild<QWidget *>(QStringLiteral("edit")),
            Qt::LeftButton);
        form()
            ->findChild<QLineEdit *>(QStringLiteral("baseUrl"))
            ->setText(pages.baseURL() + QStringLiteral("/audit-policy-2026"));
        QVERIFY2(submit(), qPrintable(viewModel->errorMessage().value_or(QStringLiteral("form still open"))));
        QTRY_VERIFY_WITH_TIMEOUT(answers.answerTo(QStringLiteral("How long does Quillfeather keep audit logs?"))
                                     .contains(QStringLiteral("730 days")),
                                 20000);

        // Delete the web item after confirming.
        QTest::mouseClick(
            row(QStringLiteral("Quillfeather audit policy"))->findChild<QWidget *>(QStringLiteral("delete")),
            Qt::LeftButton);
        QTest::mouseClick(m_view->deleteConfirmation()->confirmButton(), Qt::LeftButton);
        delay.elapse();
        QTRY_VERIFY_WITH_TIMEOUT(!row(QStringLiteral("Quillfeather audit policy")), 10000);
        QVERIFY(!named(backendList(app), QStringLiteral("Quillfeather audit policy")));
        QVERIFY(!answers.answerTo(QStringLiteral("How long does Quillfeather keep audit logs?"))
                     .contains(QStringLiteral("730 days")));

        // A fresh load shows the same list.
        auto reload = m_view->refreshList();
        QTRY_VERIFY_WITH_TIMEOUT(!viewModel->isLoading(), 10000);
        QCOMPARE(viewModel->knowledgeItems().size(), seeded + 1);
        QCOMPARE(viewModel->knowledgeItems().first().name, QStringLiteral("Zephyrine sensor warranty"));
    }
};

QTEST_MAIN(KnowledgeIntegrationTest)
#include "tst_knowledge_integration.moc"
