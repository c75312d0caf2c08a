#pragma once

#include <QtGlobal>

// What one client may take of the backend: connections, time and bytes.
struct ConnectionLimits
{
    int maxConnections = 256;              // open at once (fewer when the descriptor limit is low)
    qint64 headerTimeoutMs = 10'000;       // from the first byte of a request to the end of its head
    qint64 requestTimeoutMs = 60'000;      // from the first byte of a request to the end of its body
    qint64 idleTimeoutMs = 30'000;         // a kept-alive connection with no request under way
    qint64 lingerTimeoutMs = 2'000;        // a refused connection left to read its error reply
    // A request whose head, or whose body, arrives slower than this, once its first moments have
    // passed, is cut: a client cannot hold a connection (or what its body reserved) by sending a
    // byte now and then. The rate is judged over a window of the last seconds, its pauses forgiven
    // up to a few seconds of it (a link that stops now and then keeps its request). What the
    // client has sent counts as it reaches this machine, read or not: a server too busy to read is
    // not taken for a slow client. The body is judged from its first byte, which may come a short
    // pause after the head (0: the floor is off).
    qint64 minRequestBytesPerSecond = 1024;
    qint64 slowRequestGraceMs = 2'000;
    qint64 floorWindowMs = 10'000;
    qint64 forgivenPauseMs = 5'000;
    qint64 pauseBeforeBodyMs = 5'000;
    qint64 maxHeadBytes = 16 * 1024;       // request line and headers
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    // A JSON body is parsed whole on the request thread before anything checks it: this is room
    // for the largest one a route accepts (a transcript at its cap, every character escaped).
    qint64 maxJsonBodyBytes = 8 * 1024 * 1024;
    // JSON bodies above this size are received (and then parsed) only so many at a time, all
    // connections together, so that parsing them never holds up the other clients for long; and
    // one holder (a company, else the client's address: a user without one, a client without a
    // sign-in) has at most so many of them, and no more than its fair share while others have
    // theirs, so that another's is received meanwhile.
    qint64 largeJsonBodyBytes = 1024 * 1024;
    int maxLargeJsonBodies = 2;
    int maxLargeJsonBodiesPerHolder = 1;
    // Bodies being received at once, all connections together (Qt holds about three copies of
    // each until its request is complete), and at most those of one holder (less when others have
    // bodies too: each holder's fair share).
    qint64 maxBodyBytesInFlight = 128 * 1024 * 1024;
    qint64 maxBodyBytesInFlightPerHolder = 32 * 1024 * 1024;
    // A larger body takes its share of those only for a signed-in client (a valid access token);
    // other requests with one are answered 401 before it is read. It must also arrive at a rate
    // that brings it in whole within this time, judged as the floor rate above: a slow sender
    // cannot hold its share for long, and an honest upload on a slow link or a busy machine
    // (25 MB at about 7 Mbit/s, with pauses) still gets in.
    qint64 maxBodyBytesWithoutSignIn = 64 * 1024;
    qint64 largeBodyTimeMs = 30'000;
    // What one connection may owe its client: requests received whose replies are not written
    // yet, and bytes of replies written that the client has not read. A client that sends on
    // beyond either without reading its replies (pipelining), or whose next reply comes while it
    // has left that much unread, is cut: it cannot make the backend keep its replies. A reply
    // being read is progress, however large.
    int maxRepliesInFlight = 64;
    qint64 maxUnreadReplyBytes = 16 * 1024 * 1024;
    // Replies made that their clients have not taken (waiting behind an earlier one, or written
    // and unread), all connections together. Beyond it, the holder whose replies left unread are
    // furthest over its share of them gives way: its connection leaving the most unread is cut.
    // A reply being read (the first of those written while its client had none left to take) is
    // never cut while its client takes it at the floor rate of requests and fast enough to have it
    // whole within replyTakingTimeMs (judged as the floor rate: over its window, pauses forgiven,
    // after its first moments); the replies written after it, those waiting behind one still being
    // made, and one taken slower, are left unread.
    qint64 maxReplyBytesHeld = 256 * 1024 * 1024;
    qint64 replyTakingTimeMs = 30'000;
};
