#pragma once

#include "api/meeting_prep_data.h"
#include "app/navigation_routes.h"

#include <QString>

class QWidget;

// The content of one tab of the preparation page, drawn from the research on the company at
// `companyIndex` of the preparation's results: the overview (deal status, participant cards,
// insights from earlier meetings), the talking points, the company research or the recap of
// earlier notes. An index outside the results, or a preparation without results, gives an empty
// widget.
namespace MeetingPrepTabs {

QWidget *make(PrepTab tab, const MeetingPrepData &prep, int companyIndex);

// The avatar text of a participant: the first letters of the first two words, or the first two
// characters of a one-word name, upper-cased.
QString initials(const QString &participantName);
// A participant's documentation with the written-out "\n" as line breaks and each run of three
// line breaks shortened to two (one pass).
QString cleanedDocumentation(const QString &text);

} // namespace MeetingPrepTabs
