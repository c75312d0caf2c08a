#pragma once

#include "documents/company_turns.h"
#include "documents/document_reader.h"

#include <QObject>
#include <QPointer>

#include <memory>

// Documents waiting for a child reader, taken in turns of their companies (CompanyTurns):
// kReaders children at once, at most one of each company, so that no company's documents hold
// up another's. A job whose context is destroyed is dropped: while it waits it never starts,
// while its child reads the child is killed and its place given to the next job.
class ReadingQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReaders = 2;

    explicit ReadingQueue(const DocumentReader::Budget &budget, QObject *parent = nullptr);

    // Queues the document of the company; done is called once it is read, unless context is
    // destroyed first (which stops the reading).
    void read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
              DocumentReader::Done done);
    // Queues the check of the company's PDF file, which holder keeps (nothing is copied while it
    // waits); done is called with what is wrong with it (none when it opens), unless context is
    // destroyed first.
    void check(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder, QObject *context,
               DocumentReader::Checked done);

private:
    // Starts the child with job as its context; it deletes job (later) once the child is done,
    // and the place is free once job is gone.
    using Start = std::function<void(QObject *job)>;

    struct Waiting
    {
        QPointer<QObject> context;
        Start start;
    };

    void queue(const QString &companyId, QObject *context, Start start);
    void startWaiting();

    DocumentReader m_reader;
    CompanyTurns<Waiting> m_turns;
};
