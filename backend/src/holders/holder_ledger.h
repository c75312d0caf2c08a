#pragma once

#include <QHash>
#include <QString>

#include <optional>

// What the backend holds of one kind (bytes of bodies arriving, large JSON bodies, bytes of replies
// made and not yet taken by their clients, speech streams open) for each of its holders: a
// company, else the client's address (a user without a company, a connection without a sign-in),
// so that any number of free sign-ups from one address are one holder. The whole is what all may
// hold together; a holder's fair share is the whole shared equally between the holders with
// something held, a holder asking counted among them, and never more than the most one holder may
// hold. Whoever is over its share waits or gives way first.
class HolderLedger
{
public:
    // mostForOne: what one holder may hold at most, even alone (none: the whole).
    explicit HolderLedger(qint64 whole, std::optional<qint64> mostForOne = std::nullopt);

    qint64 whole() const { return m_whole; }
    qint64 held(const QString &holder) const { return m_held.value(holder); }
    qint64 heldByAll() const { return m_heldByAll; }

    // The holder's fair share: the whole shared between the holders holding something, the holder
    // counted among them when it holds nothing yet; at most the most for one.
    qint64 shareOf(const QString &holder) const;
    // Whether the holder may take the amount now: a holder that holds nothing yet may always
    // start (its first piece is refused neither for its size nor for what the others hold); one
    // that holds some stays within its share and within what the others leave of the whole.
    bool fits(const QString &holder, qint64 amount) const;
    // Counts what is held already, fitting or not (a reply made, a connection accepted).
    void take(const QString &holder, qint64 amount);
    // Gives back what the holder holds, at most all of it (nothing of a holder holding none).
    void give(const QString &holder, qint64 amount);
    // Of what each holder may be made to give up (by holder; a part of what it holds), the holder
    // whose part is furthest over its share, if one is over it.
    std::optional<QString> furthestOverShare(const QHash<QString, qint64> &givable) const;

private:
    qint64 m_whole;
    qint64 m_mostForOne;
    qint64 m_heldByAll = 0;
    QHash<QString, qint64> m_held; // only holders holding something
};
