#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The kinds of file a picker offers, most general first where a caller lists several.
enum class FileContentType {
    data,      // any file
    pdf,
    plainText,
    text,      // any kind of text
    json,
    xml,
};

// What the user did in a picker: the chosen files' local paths (none when the picker was
// closed without a choice), or a failure.
struct FilePickerResult
{
    QStringList paths;
    bool failed = false;
};

// Asks the user for one file. The answer comes later through the completion, on the GUI thread,
// unless the parent widget is destroyed first.
class FilePicker
{
public:
    using Completion = std::function<void(const FilePickerResult &result)>;

    virtual ~FilePicker() = default;
    virtual void pickFile(QWidget *parent, const QList<FileContentType> &types, Completion completion) = 0;
};
