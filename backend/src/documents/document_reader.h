#pragma once

#include "documents/extracted_document.h"
#include "documents/knowledge_content.h"
#include "documents/pausable_child.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Reads the text of an uploaded file or fetched page, or checks that a PDF file opens, in a
// child process of its own (this program started with kChildArgument): nothing of a document
// from outside is read by the backend itself, and a document made to take hours or gigabytes
// costs at most the budget: the child may use so much memory and processor time, and is killed
// when its time is up. Its time is the processor time it used, so a busy machine that gives it
// little of a processor makes it take longer but never refuses what an idle machine accepts; a
// child that waits without running (its input fed slowly by a backend under a burst of uploads,
// a disk that stalls) is killed once it has taken kWallClockFactor times its processor time on
// the wall clock. A child may be paused (its time stands still meanwhile), and never outlives the
// backend, however that ends. The answer comes back on this object's thread.
class DocumentReader : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kChildArgument = "--read-document";
    static constexpr int kDefaultTimeLimitMs = 30'000;
    // An honest PDF file of 25 MB (2,500 pages of text) opens in about 0.3 s of processor time;
    // a file whose opening alone takes long (a cross-reference table claiming millions of
    // entries) holds its check, and its bytes, a third of a reading's time at most.
    static constexpr int kDefaultCheckTimeLimitMs = 10'000;
    // The wall-clock time a child may take, in multiples of its processor time: room for a
    // machine so busy that the child gets a sixth of a processor.
    static constexpr int kWallClockFactor = 6;
    static constexpr qint64 kDefaultMemoryBytes = 1024LL * 1024 * 1024;

    struct Budget
    {
        QString program;                                 // this backend's executable
        int timeLimitMs = kDefaultTimeLimitMs;           // processor time of one document
        int checkTimeLimitMs = kDefaultCheckTimeLimitMs; // processor time of a PDF file's check
        qint64 memoryBytes = kDefaultMemoryBytes;        // the child's address space
    };

    struct Source
    {
        KnowledgeContent::Kind kind = KnowledgeContent::Kind::PlainText;
        QByteArray bytes;       // the document, unless it is in a file
        QString file;           // the file holding the document, which the child reads itself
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
    // What is wrong with a PDF file; none when it opens.
    using Checked = std::function<void(const std::optional<QString> &problem)>;

    explicit DocumentReader(Budget budget, QObject *parent = nullptr);
    // Kills the children still reading; nobody is called back.
    ~DocumentReader() override;

    // Starts reading; done is called once, unless context is destroyed first. Returns the child,
    // which lives until it is done or context is destroyed.
    PausableChild *read(const Source &source, QObject *context, Done done);
    // Starts checking that the PDF file opens (not damaged, not protected by a password); done
    // is called once, unless context is destroyed first. The bytes are given to the child at
    // once: they need to last only for the call. Returns the child, as read() does.
    PausableChild *check(QByteArrayView pdf, QObject *context, Checked done);

    // The child's side: reads the document from standard input and writes its text as JSON to
    // standard output, or for a check what is wrong with it as text. arguments follow
    // kChildArgument: the kind's number (or kCheckTask), the content type and the address.
    // Returns the exit code.
    static int runChild(const QStringList &arguments);

private:
    static constexpr auto kCheckTask = "check";

    // Starts a child with the arguments after kChildArgument and the input; finished is called
    // once with its output, or none when it failed or went beyond the budget's memory or the
    // time limit (of processor time, and kWallClockFactor times it on the wall clock), unless
    // context is destroyed first.
    PausableChild *start(const QStringList &arguments, const Source &input, int timeLimitMs, QObject *context,
                         std::function<void(const std::optional<QByteArray> &output)> finished);

    Budget m_budget;
};
