#pragma once

#include "document_reader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

// Documents waiting to be read, taken so that no company holds up another's: kReaders are read
// at once, each of another company; a company's next document waits for its previous one.
class ReadingQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReaders = 2;

    explicit ReadingQueue(const DocumentReader::Budget &budget, QObject *parent = nullptr);

    // Queues the document of the company; done is called once it is read, unless context is
    // destroyed first.
    void read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
              DocumentReader::Done done);

private:
    struct Waiting
    {
        QString companyId;
        DocumentReader::Source source;
        QPointer<QObject> context;
        DocumentReader::Done done;
    };

    void startWaiting();

    DocumentReader m_reader;
    QList<Waiting> m_waiting;
    QSet<QString> m_reading; // the companies whose document is being read
};
