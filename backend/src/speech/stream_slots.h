#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Which open stream gives its slot to one that needs it when none is free. Slots are shared out
// between holders: a company, or a user without one. A stream gives way when its holder holds at
// least two more than the contender's (its share is then more than the contender's), or when it
// has sent only silence for the idle time-out; and, for a contender whose audio holds sound (a
// stream that gave way coming back), when it has been silent for kPauseMs and its holder holds more
// than its share and than the contender's. Of those, streams of holders over their share go
// first, then the silent ones, then those of the holder and the user holding most, then the one
// silent longest.
class StreamSlots
{
public:
    // A stream silent this long has ended its turn: the app asks for 400 or 800 ms of silence, and a
    // turn without words ends after 1.28 s.
    static constexpr qint64 kPauseMs = 2000;

    // A stream that holds a slot.
    struct Holding
    {
        QString userId;
        QString companyId;                    // empty: none
        std::optional<QDateTime> silentSince; // none: it has not begun
    };
    struct Contender
    {
        QString userId;
        QString companyId;
        bool holdsSound = false;
    };
    enum class Reason { Silence, Share, Pause };
    struct Victim
    {
        qsizetype index; // in the holdings
        Reason reason;
    };

    StreamSlots(int maxStreams, qint64 idleTimeoutMs);

    // The holding that gives way to the contender, if one does.
    std::optional<Victim> victimFor(const Contender &contender, const QList<Holding> &holdings,
                                    const QDateTime &now) const;
    // Whose share a stream counts in.
    static QString holderOf(const QString &userId, const QString &companyId);

private:
    int m_maxStreams;
    qint64 m_idleTimeoutMs;
};
