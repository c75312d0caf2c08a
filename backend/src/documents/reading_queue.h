#pragma once

#include "documents/company_turns.h"
#include "documents/document_reader.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

// Documents waiting for a child reader, taken in turns of their companies (CompanyTurns),
// kReaders children at once. How a company's jobs share the readers with others' is the queue's
// Sharing. A job whose context is destroyed is dropped: while it waits it never starts, while
// its child reads (or is paused) the child is killed and its place given to the next job.
class ReadingQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReaders = 2;

    enum class Sharing {
        // At most one reader for each company, and a job holds its reader until it ends: the
        // readings of files, which nobody waits for.
        OneEach,
        // A company alone may use every reader; once all are taken and a company with none
        // has a job waiting to start, the job of the company running the most that has used the
        // most processor time gives way to it: its child is paused (its time stands still), and
        // goes on once its company's turn comes again, before the company's other jobs. A job
        // gives way once at most, and at most kReaders are paused at once: the checks of PDF
        // files, whose uploads wait.
        GiveWay,
    };

    ReadingQueue(const DocumentReader::Budget &budget, Sharing sharing, QObject *parent = nullptr);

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
    // Starts the child with job as its context and returns it; it deletes job (later) once the
    // child is done, and the place is free once job is gone.
    using Start = std::function<PausableChild *(QObject *job)>;

    struct Waiting
    {
        QPointer<QObject> context; // of a job that gave way: the job itself
        Start start;               // none for a job that gave way: it goes on
    };
    // A job whose child has started.
    struct Started
    {
        QObject *job = nullptr;
        QString companyId;
        QPointer<PausableChild> child;
        bool paused = false; // gave way and holds no place until it goes on
        bool gaveWay = false;
    };

    void queue(const QString &companyId, QObject *context, Start start);
    void startWaiting();
    // Starts the job, or lets a job that gave way go on; it holds a place of its company.
    void run(const QString &companyId, Waiting waiting);
    // Pauses a running job for a company with none running, if one may give way; whether it did.
    bool giveWay();
    // The job to give way next: the one of the company running the most that has used the most
    // processor time, of those that have not given way yet. None when no running job may give way.
    Started *nextToGiveWay();
    void ended(QObject *job);

    DocumentReader m_reader;
    const Sharing m_sharing;
    CompanyTurns<Waiting> m_turns;
    QList<Started> m_started; // in the order they started
};
