#include "app/dialog_file_picker.h"

#include "ui/screen_room.h"
#include "ui/stock_palette.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMimeDatabase>
#include <QSet>
#include <QTreeView>

namespace {

QString mimeTypeName(FileContentType type)
{
    switch (type) {
    case FileContentType::pdf:
        return QStringLiteral("application/pdf");
    case FileContentType::plainText:
        return QStringLiteral("text/plain");
    case FileContentType::json:
        return QStringLiteral("application/json");
    case FileContentType::xml:
        return QStringLiteral("application/xml");
    case FileContentType::data:
    case FileContentType::text:
        break;
    }
    return QString();
}

// Every file name pattern of plain text and of the types derived from it (Markdown, CSV, HTML,
// source code, ...).
QStringList textPatterns()
{
    QStringList patterns;
    QSet<QString> seen;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        if (!type.inherits(QStringLiteral("text/plain")))
            continue;
        for (const QString &pattern : type.globPatterns()) {
            if (!seen.contains(pattern)) {
                seen.insert(pattern);
                patterns.append(pattern);
            }
        }
    }
    patterns.sort();
    return patterns.isEmpty() ? QStringList{QStringLiteral("*.txt")} : patterns;
}

// The file name patterns of a content type other than any file.
QStringList patternsOf(FileContentType type)
{
    if (type == FileContentType::text)
        return textPatterns();
    return QMimeDatabase().mimeTypeForName(mimeTypeName(type)).globPatterns();
}

QString filterText(const QString &description, const QStringList &patterns)
{
    return QStringLiteral("%1 (%2)").arg(description, patterns.isEmpty() ? QStringLiteral("*") : patterns.join(QLatin1Char(' ')));
}

// The size the dialog opens at, where its screen has the room: the files' names and details
// shown whole (Qt's own 640 by 430 cuts them).
constexpr QSize kDialogSize(960, 600);
constexpr int kSizeColumn = 1;

// The dialog's files with their sizes in the decimal units the app counts in (1 MB is 1,000,000
// bytes, as in the upload limits it names), where Qt's model gives binary ones (MiB).
class DecimalSizes final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (files && index.column() == kSizeColumn && role == Qt::DisplayRole) {
            const QModelIndex file = mapToSource(index);
            if (!files->isDir(file))
                return QLocale().formattedDataSize(files->size(file), 1, QLocale::DataSizeSIFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The detail view's name column takes the width the others leave; they fit their contents.
void fitColumns(QFileDialog *dialog)
{
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details)
        return;
    QHeaderView *header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

} // namespace

QString DialogFilePicker::nameFilter(FileContentType type)
{
    switch (type) {
    case FileContentType::data:
        return QStringLiteral("All files (*)");
    case FileContentType::text:
        return filterText(QStringLiteral("Text files"), textPatterns());
    case FileContentType::pdf:
    case FileContentType::plainText:
    case FileContentType::json:
    case FileContentType::xml:
        break;
    }
    const QMimeType mimeType = QMimeDatabase().mimeTypeForName(mimeTypeName(type));
    if (!mimeType.isValid() || mimeType.globPatterns().isEmpty())
        return QStringLiteral("%1 (*)").arg(mimeTypeName(type));
    return mimeType.filterString();
}

QStringList DialogFilePicker::nameFilters(const QList<FileContentType> &types)
{
    QStringList patterns;
    QStringList filters;
    for (const FileContentType type : types) {
        filters.append(nameFilter(type));
        if (type == FileContentType::data)
            continue;
        for (const QString &pattern : patternsOf(type)) {
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    if (!patterns.isEmpty() && filters.size() > 1)
        filters.prepend(filterText(QStringLiteral("Supported files"), patterns));
    return filters;
}

void DialogFilePicker::pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, drawn in the app's colours of the current scheme.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    StockPalette::bind(dialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setDirectory(!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder : QDir::homePath());
    dialog->setNameFilters(nameFilters(types));
    dialog->setProxyModel(new DecimalSizes(dialog));
    fitColumns(dialog);
    dialog->resize(kDialogSize.boundedTo(ScreenRoom::of(*dialog)));
    // Qt's own dialog reports a choice through accepted and its selection (urlsSelected comes
    // only from some platform dialogs).
    QObject::connect(dialog, &QDialog::accepted, dialog, [this, dialog, completion] {
        FilePickerResult result;
        for (const QUrl &url : dialog->selectedUrls()) {
            if (!url.isLocalFile()) {
                completion({{}, true});
                return;
            }
            result.paths.append(url.toLocalFile());
        }
        if (!result.paths.isEmpty())
            m_lastFolder = QFileInfo(result.paths.constFirst()).absolutePath();
        completion(result);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [completion] { completion({}); });
    dialog->open();
}
