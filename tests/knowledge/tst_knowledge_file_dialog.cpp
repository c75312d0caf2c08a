// The add form with the desktop's own file dialog (Qt's widget dialog, as on a desktop without a
// platform theme): the file a user picks and opens is the form's file, the dialog starts in the
// home folder and then in the last folder used, and a file that cannot be read when the form is
// submitted is reported in the form.
#include "app/dialog_file_picker.h"
#include "fake_knowledge_client.h"
#include "knowledge/file_box.h"
#include "knowledge/knowledge_base_view_model.h"
#include "knowledge/knowledge_item_form_view.h"
#include "knowledge_items.h"
#include "support/fake_appearance.h"
#include "support/screenshot.h"
#include "ui/color.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <unistd.h>

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

struct DialogFormFixture
{
    FakeAppearance appearance{ColorScheme::light};
    FakeKnowledgeClient client;
    KnowledgeBaseViewModel viewModel{&client};
    DialogFilePicker &picker;
    std::unique_ptr<KnowledgeItemFormView> form;

    explicit DialogFormFixture(DialogFilePicker &filePicker)
        : picker(filePicker)
    {
        client.answerList({});
        form = std::make_unique<KnowledgeItemFormView>(&viewModel, std::nullopt, [] {}, &picker);
        form->show();
        form->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Price list"));
    }

    FileBox *fileBox() const { return form->findChild<FileBox *>(QStringLiteral("fileBox")); }

    // Clicks the file box and waits for the dialog it opens.
    QFileDialog *openDialog() const
    {
        QTest::mouseClick(fileBox(), Qt::LeftButton);
        QFileDialog *dialog = form->findChild<QFileDialog *>();
        if (dialog && !QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    // Types the path into the dialog's file name line and presses its Open button, as a user does.
    static bool openFile(QFileDialog *dialog, const QString &path)
    {
        auto *line = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!line || !buttons || !buttons->button(QDialogButtonBox::Open))
            return false;
        line->clear();
        QTest::keyClicks(line, path);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        return true;
    }
};

// Ways a chosen file stops being readable before the form is submitted.
enum class Unreadable { removed, folderInItsPlace, noPermission };

} // namespace

class KnowledgeFileDialogTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // The dialog is drawn in the app's colours of the scheme, and follows a change of it while open.
    void theDialogFollowsTheColourScheme_data() { addColourSchemeRows(); }

    void theDialogFollowsTheColourScheme()
    {
        QFETCH(ColorScheme, scheme);
        DialogFilePicker picker;
        DialogFormFixture f(picker);
        f.appearance.setColorScheme(scheme);
        writeFile(m_home.filePath(QStringLiteral("notes.txt")), "notes");
        QFileDialog *dialog = f.openDialog();
        QVERIFY(dialog);
        const auto listFill = [dialog] {
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>()) {
                if (view->isVisible()
                    && (view->objectName() == QLatin1String("treeView")
                        || view->objectName() == QLatin1String("listView"))) {
                    const QImage shown = view->viewport()->grab().toImage();
                    return shown.pixelColor(shown.width() - 4, shown.height() - 4); // below the files
                }
            }
            return QColor();
        };
        QCOMPARE(listFill(), Color::cardBackground().resolve(scheme));
        QCOMPARE(dialog->palette().color(QPalette::Window), Color::appBackground().resolve(scheme));
        QCOMPARE(dialog->palette().color(QPalette::WindowText), Color::textPrimary().resolve(scheme));
        saveScreenshot(dialog, QStringLiteral("file-dialog"), scheme);

        const ColorScheme other = scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        f.appearance.setColorScheme(other);
        QCOMPARE(listFill(), Color::cardBackground().resolve(other));
        dialog->reject();
    }

    // The dialog opens larger than Qt's 640 by 430, with a file's long name and its details shown
    // whole, and sizes counted as the app counts them: 2,100,000 bytes are 2.1 MB.
    void theDialogShowsNamesWholeAndSizesInDecimalUnits()
    {
        DialogFilePicker picker;
        DialogFormFixture f(picker);
        const QString name = QStringLiteral("quarterly-pricing-final.pdf");
        writeFile(m_home.filePath(name), QByteArray(2'100'000, 'x'));
        QFileDialog *dialog = f.openDialog();
        QVERIFY(dialog);
        QVERIFY2(dialog->width() > 640 && dialog->height() > 430,
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details);
        dialog->setViewMode(QFileDialog::Detail);
        QAbstractItemModel *model = details->model();
        QModelIndex file;
        QTRY_VERIFY((file =
                         [&] {
                             const QModelIndex folder = details->rootIndex();
                             for (int row = 0; row < model->rowCount(folder); ++row) {
                                 if (model->index(row, 0, folder).data().toString() == name)
                                     return model->index(row, 0, folder);
                             }
                             return QModelIndex();
                         }())
                        .isValid());
        QCOMPARE(file.siblingAtColumn(1).data().toString(), QStringLiteral("2.1 MB"));
        // Each column of the file's row is as wide as its text, the name's icon included.
        const QFontMetrics metrics(details->font());
        for (int column = 0; column < model->columnCount(file.parent()); ++column) {
            if (details->isColumnHidden(column))
                continue;
            const QModelIndex cell = file.siblingAtColumn(column);
            const int needed =
                metrics.horizontalAdvance(cell.data().toString()) + (column == 0 ? details->iconSize().width() : 0);
            QVERIFY2(
                details->columnWidth(column) >= needed,
                qPrintable(
                    QStringLiteral("column %1: %2 of %3").arg(column).arg(details->columnWidth(column)).arg(needed)));
        }
        saveScreenshot(dialog, QStringLiteral("file-dialog-details"), ColorScheme::light);
        dialog->reject();
    }

    void theOpenedFileIsTheFormsFileAndIsSent()
    {
        DialogFilePicker picker;
        DialogFormFixture f(picker);
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("docs")));
        const QString path = writeFile(m_home.filePath(QStringLiteral("docs/price list.pdf")), "%PDF-1.4 prices");

        QFileDialog *dialog = f.openDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(), QFileInfo(m_home.path()).canonicalFilePath());
        // The form's file types come first and are the chosen filter; any file stays on offer.
        const QStringList filters = dialog->nameFilters();
        QVERIFY2(filters.first().startsWith(QStringLiteral("Supported files (")), qPrintable(filters.first().left(80)));
        for (const QString &pattern : {QStringLiteral("*.pdf"), QStringLiteral("*.txt"), QStringLiteral("*.json"), QStringLiteral("*.xml"),
                                       QStringLiteral("*.md")})
            QVERIFY2(filters.first().contains(pattern), qPrintable(pattern));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Supported files"));
        QVERIFY(filters.contains(QStringLiteral("All files (*)")));

        QPointer<QFileDialog> closing(dialog);
        QVERIFY(DialogFormFixture::openFile(dialog, path));
        QTRY_VERIFY(!closing);
        QCOMPARE(f.form->selectedFile(), std::optional<QString>(path));
        QCOMPARE(f.fileBox()->text(), QStringLiteral("price list.pdf"));
        QVERIFY(!f.form->fileError());

        QTest::mouseClick(f.form->findChild<QWidget *>(QStringLiteral("submit")), Qt::LeftButton);
        QTRY_COMPARE(f.client.creates.size(), 1);
        QCOMPARE(f.client.creates.first().filePath, std::optional<QString>(path));
        QCOMPARE(f.client.creates.first().fileName, std::optional<QString>(QStringLiteral("price list.pdf")));

        // The next dialog opens where the last file was found; closing it changes nothing.
        dialog = f.openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), QFileInfo(path).absolutePath());
        closing = dialog;
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!closing);
        QCOMPARE(f.form->selectedFile(), std::optional<QString>(path));
    }

    void aFileUnreadableAtSubmitIsReported_data()
    {
        QTest::addColumn<Unreadable>("how");
        QTest::newRow("removed") << Unreadable::removed;
        QTest::newRow("a folder in its place") << Unreadable::folderInItsPlace;
        // Permissions do not stop the superuser from reading.
        if (geteuid() != 0)
            QTest::newRow("no read permission") << Unreadable::noPermission;
    }

    void aFileUnreadableAtSubmitIsReported()
    {
        QFETCH(Unreadable, how);
        QTemporaryDir folder;
        DialogFilePicker picker;
        DialogFormFixture f(picker);
        const QString path = writeFile(folder.filePath(QStringLiteral("notes.txt")), "notes");
        QFileDialog *dialog = f.openDialog();
        QVERIFY(dialog);
        QPointer<QFileDialog> closing(dialog);
        QVERIFY(DialogFormFixture::openFile(dialog, path));
        QTRY_VERIFY(!closing);
        QCOMPARE(f.form->selectedFile(), std::optional<QString>(path));

        switch (how) {
        case Unreadable::removed:
            QVERIFY(QFile::remove(path));
            break;
        case Unreadable::folderInItsPlace:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            break;
        case Unreadable::noPermission:
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
            break;
        }
        QTest::mouseClick(f.form->findChild<QWidget *>(QStringLiteral("submit")), Qt::LeftButton);
        QTRY_VERIFY(f.form->fileError());
        QVERIFY(f.client.creates.isEmpty());
        const QString error = f.form->fileError().value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("Failed to read file: ")) && error.size() > 21, qPrintable(error));
        auto *shown = f.form->findChild<QLabel *>(QStringLiteral("fileError"));
        QVERIFY(shown->isVisibleTo(f.form.get()));
        QCOMPARE(shown->text(), error);
        QVERIFY(f.fileBox()->hasError());
    }
};

QTEST_MAIN(KnowledgeFileDialogTest)
#include "tst_knowledge_file_dialog.moc"
