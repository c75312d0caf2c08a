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
        // A company alone may use every reader. A newcomer's job (the only job of its company,
        // none running or paused) goes first: once all readers are taken, a running job of the
        // company with the most jobs (running, paused or waiting), when it has more than one,
        // gives way to it (the one that has used the most processor time): its child is paused
        // (its time stands still), at most kReaders at once. A free reader goes to a newcomer's
        // job, else to a job that gave way (it goes on before its company's other jobs), else to
        // the others in their companies' turns: a company's further jobs wait behind newcomers,
        // and gain nothing by having been paused. The checks of PDF files, whose uploads wait.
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
    using Turns = CompanyTurns<Waiting>;
    // A job whose child has started.
    struct Started
    {
        QObject *job = nullptr;
        QString companyId;
        QPointer<PausableChild> child;
        bool paused = false; // gave way and holds no place until it goes on
    };

    // Whether the company's next job is a newcomer's: its only job, none running or paused.
    static bool isNewcomer(const Turns::Standing &standing);
    // With Sharing::GiveWay, the order of the companies for a free reader: a newcomer first, then a
    // company whose next job gave way, then the others.
    static int rankForGivingWay(const Turns::Standing &standing);

    void queue(const QString &companyId, QObject *context, Start start);
    void startWaiting();
    // Starts the job, or lets a job that gave way go on; it holds a place of its company.
    void run(const QString &companyId, Waiting waiting);
    // Pauses a running job for a newcomer's, if one may give way; whether it did.
    bool giveWay();
    // The job to give way next: of the company with the most jobs, of those with more than one,
    // the running job that has used the most processor time. None when no running job may give
    // way.
    Started *nextToGiveWay();
    void ended(QObject *job);

    DocumentReader m_reader;
    const Sharing m_sharing;
    Turns m_turns;
    QList<Started> m_started; // in the order they started
};
