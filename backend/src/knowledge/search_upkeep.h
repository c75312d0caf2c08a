#pragma once

#include <QObject>

class BackgroundWriter;

// Keeps the search index up to date behind the requests, on the background thread: indexes the
// meeting notes written since it last ran and removes the passages of removed items and
// meetings, in short transactions, and in steps of bounded length, each a job of the background
// thread of its own, so that a large removal does not hold up the other jobs. A request that
// wrote notes or removed something asks for it; it runs once that request's transaction has
// ended.
class SearchUpkeep : public QObject
{
    Q_OBJECT

public:
    explicit SearchUpkeep(BackgroundWriter &writer, QObject *parent = nullptr);

    // Has the upkeep run soon (once for any number of asks before it starts).
    void request();

private:
    void start();

    BackgroundWriter &m_writer;
    bool m_queued = false;
};
