#pragma once

#include "extracted_document.h"
#include "knowledge_content.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Reads the text of an uploaded file or fetched page in a child process of its own (this
// program started with kChildArgument), so that a document made to take hours or gigabytes
// costs at most the budget: the child may use so much memory and processor time, and is killed
// when its time is up. The answer comes back on this object's thread.
class DocumentReader : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kChildArgument = "--read-document";
    static constexpr int kDefaultTimeLimitMs = 30'000;
    static constexpr qint64 kDefaultMemoryBytes = 1024LL * 1024 * 1024;

    struct Budget
    {
        QString program;                          // this backend's executable
        int timeLimitMs = kDefaultTimeLimitMs;    // wall-clock time of one document
        qint64 memoryBytes = kDefaultMemoryBytes; // the child's address space
    };

    struct Source
    {
        KnowledgeContent::Kind kind = KnowledgeContent::Kind::PlainText;
        QByteArray bytes;
        QByteArray contentType; // as a server sent it
        QUrl address;           // of a page, to resolve its links
    };

    // The text read, or why there is none (the document was refused).
    struct Result
    {
        ExtractedDocument document;
        std::optional<QString> refusal;
    };
    using Done = std::function<void(const Result &result)>;

    explicit DocumentReader(Budget budget, QObject *parent = nullptr);
    // Kills the children still reading; nobody is called back.
    ~DocumentReader() override;

    // Starts reading; done is called once, unless context is destroyed first.
    void read(const Source &source, QObject *context, Done done);

    // The child's side: reads the document from standard input and writes its text as JSON
    // to standard output. arguments follow kChildArgument: the kind's number, the content type
    // and the address. Returns the exit code.
    static int runChild(const QStringList &arguments);

private:
    Budget m_budget;
};
