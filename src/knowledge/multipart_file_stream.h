#pragma once

#include <QFile>
#include <QIODevice>

// A multipart body whose file part is read from the file while the body is sent, in the pieces
// the network asks for, so the file is never held in memory whole: the parts before the file's
// bytes, the file, then the rest of the body. Opening opens the file (false, with the reason in
// errorString(), when it cannot be read); the body's size counts the file as it is then. A file
// that ends early while it is sent fails the read.
class MultipartFileStream : public QIODevice
{
public:
    MultipartFileStream(QByteArray head, const QString &path, QByteArray tail);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_head.size() + m_fileSize + m_tail.size(); }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    QFile m_file;
    QByteArray m_tail;
    qint64 m_fileSize = 0;
    qint64 m_offset = 0;
};
