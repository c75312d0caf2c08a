/*
 * Builds the transcript tab: a placeholder when the transcript is empty, otherwise one
 * TranscriptRow per item in transcript order, 16 pixels apart.
 */
#include "meetings/meeting_transcript_tab.h"

#include "meetings/empty_state_block.h"
#include "meetings/transcript_row.h"

#include <QVBoxLayout>

MeetingTranscriptTab::MeetingTranscriptTab(const Meeting &meeting, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transcriptTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (meeting.transcript.isEmpty()) {
        column->addWidget(new EmptyStateBlock(QStringLiteral("text.bubble"), QStringLiteral("No transcript available"),
                                              QStringLiteral("The meeting transcript will appear here.")));
        // Returns early so the placeholder is the tab's only child.
        return;
    }
    for (const TranscriptItem &item : meeting.transcript)
        column->addWidget(new TranscriptRow(item));
}
