#pragma once

#include <QString>

// Opens a meeting's address (a join link, a profile page) with the desktop's default handler,
// through the app's one URL policy: http and https addresses with a host, and the meeting
// applications' own join links, are opened. Text that does not parse as an address, or names
// another scheme, is ignored without a message.
// Returns whether the address was handed on.
bool openMeetingURL(const QString &text);
