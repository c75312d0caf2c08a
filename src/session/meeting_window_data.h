#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One detected meeting window as it was when the window inspector saw it; fixed once made.
// Its bundle identifier and title are its identity for the user-ended cooldown; the end
// detector finds it again by window number and bundle identifier.
struct MeetingWindowData
{
    QString bundleID;                 // the owning application's bundle identifier
    QString appName;                  // the owning application's name
    QString title;                    // the window's title (without a browser's name)
    std::optional<quint32> windowID;  // the window server's number of the window
    QDateTime firstSeenAt;            // when the inspector made the record
};
