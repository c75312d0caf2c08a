/*
 * Shows a non-blocking open-file dialog whose name filters come from the MIME database, and
 * reports its outcome through the completion. nameFilter builds the two broad filters itself and
 * otherwise asks the database for the MIME name from mimeTypeName, falling back to a match-all
 * pattern. pickFile collects one filter per requested type in order and wires the dialog's accept
 * and reject signals to the completion.
 */
#include "platform/files/dialog_file_picker.h"

#include <QFileDialog>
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
    // These two have no single MIME type; nameFilter handles them before it calls here.
    case FileContentType::data:
    case FileContentType::text:
        break;
    }
    return QString();
}

// Every file name pattern of plain text and of the types derived from it (Markdown, CSV, HTML,
// source code, ...).
QString textNameFilter()
{
    QStringList patterns;
    QSet<QString> seen;
    // Every type that is or inherits text/plain contributes, so one pattern can come from several
    // types; seen keeps it once.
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
    // Sorted so the filter reads the same whatever order the database lists its types in.
    patterns.sort();
    // Falls back to *.txt when the database knows no text type at all.
    return QStringLiteral("Text files (%1)").arg(patterns.isEmpty() ? QStringLiteral("*.txt") : patterns.join(QLatin1Char(' ')));
}

} // namespace

QString DialogFilePicker::nameFilter(FileContentType type)
{
    switch (type) {
    case FileContentType::data:
        return QStringLiteral("All files (*)");
    case FileContentType::text:
        return textNameFilter();
    case FileContentType::pdf:
    case FileContentType::plainText:
    case FileContentType::json:
    case FileContentType::xml:
        break;
    }
    const QMimeType mimeType = QMimeDatabase().mimeTypeForName(mimeTypeName(type));
    // An unknown type, or one without file patterns, still gets a filter matching every file, for
    // example "application/xml (*)".
    if (!mimeType.isValid() || mimeType.globPatterns().isEmpty())
        return QStringLiteral("%1 (*)").arg(mimeTypeName(type));
    return mimeType.filterString();
}

void DialogFilePicker::pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion)
{
    auto *dialog = new QFileDialog(parent);
    // The dialog deletes itself when closed, and the lambdas bound to it go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Shows only each filter's description, not its long pattern list.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileContentType type : types)
        filters.append(nameFilter(type));
    dialog->setNameFilters(filters);
    QObject::connect(dialog, &QFileDialog::urlsSelected, dialog, [completion](const QList<QUrl> &urls) {
        FilePickerResult result;
        for (const QUrl &url : urls) {
            // Any non-local choice makes the whole answer a failure, dropping local paths gathered
            // so far.
            if (!url.isLocalFile()) {
                completion({{}, true});
                return;
            }
            result.paths.append(url.toLocalFile());
        }
        completion(result);
    });
    // Cancelling answers with an empty result: no paths and no failure.
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [completion] { completion({}); });
    // Shows the dialog window-modal and returns at once; the answer arrives through the signals
    // above.
    dialog->open();
}
