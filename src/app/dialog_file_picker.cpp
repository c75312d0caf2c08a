#include "app/dialog_file_picker.h"

#include "ui/stock_palette.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>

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
