#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <variant>

// Reads the file chosen for a knowledge item, off the GUI thread, after checking its size
// against what the backend takes in one upload: a larger file is refused before a byte of it is
// read, with a message that names the limit.
class KnowledgeFileReader
{
public:
    // The most the backend takes in one upload, the whole multipart body.
    static constexpr qint64 kMaximumUploadBytes = 25 * 1024 * 1024;
    // What the form's other fields (name, type, description, addresses) may need of it.
    static constexpr qint64 kFieldsRoom = 64 * 1024;
    static constexpr qint64 kMaximumFileBytes = kMaximumUploadBytes - kFieldsRoom;

    // The file's bytes, or the text saying why they were not read.
    static QCoro::Task<std::variant<QByteArray, QString>> read(QString path);

    static QString tooLargeMessage();
};
