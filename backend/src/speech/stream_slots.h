#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// Which open stream gives its slot to one that needs it when none is free. Slots are shared out
// between holders: a company, or, for a user without one, the address the stream comes from, as
// the HTTP side tells clients apart (any number of free sign-ups from one machine are one holder).
// A holder is over its share when it holds more than the slots divided by the holders (the
// contender's counted). A stream gives way when its holder holds at least two more than the
// contender's, whatever it hears; when its recogniser has heard no words for the idle time-out, at
// any share; and, when its holder is over its share and the contender's holds none, once it has
// held its slot for kTurnMs and then when it has heard no words for kPauseMs, or at once for a
// contender whose audio holds sound (a stream that gave way coming back). Of those, streams of
// holders two over go first, then the silent ones, then those of the holder and the user holding
// most, then the one without words longest.
class StreamSlots
{
public:
    // A stream without words this long has ended its turn: the app asks for 400 or 800 ms of
    // silence, and a turn without words ends after 1.28 s.
    static constexpr qint64 kPauseMs = 2000;
    // A stream that has taken its slot keeps it this long against holders of none: the app tries
    // a stream again after 1, 2, 4 … s, and without it the slots of holders over their share would
    // change hands every few seconds, each time dropping the audio queued for the stream that
    // gave way.
    static constexpr qint64 kTurnMs = 10'000;

    // A stream that holds a slot.
    struct Holding
    {
        QString userId;
        QString holder;                       // holderOf()
        std::optional<QDateTime> silentSince; // no words heard since; none: it has not begun
        std::optional<QDateTime> heldSince;   // the slot taken; none: it has not begun
    };
    struct Contender
    {
        QString userId;
        QString holder;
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
    // Whose share a stream counts in: its user's company, else the address it comes from.
    static QString holderOf(const QString &companyId, const QHostAddress &address);

private:
    int m_maxStreams;
    qint64 m_idleTimeoutMs;
};
