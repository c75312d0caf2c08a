/*
 * Builds the notes tab. When the notes text is empty it shows a placeholder; otherwise it renders
 * the notes as Markdown inside a shadowed card. The knowledge analysis view follows when
 * KnowledgeAnalysisView::hasContent accepts the meeting's analysis.
 */
#include "meetings/meeting_notes_tab.h"

#include "meetings/empty_state_block.h"
#include "meetings/knowledge_analysis_view.h"
#include "ui/card_frame.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/markdown_view.h"

#include <QVBoxLayout>


namespace {

QWidget *notesCard(const QString &markdown)
{
    auto *card = new CardFrame(CardStyle::shadowMedium(), Color::secondaryBackground());
    card->setObjectName(QStringLiteral("notesCard"));
    auto *layout = new QVBoxLayout(card); // inside the card's margins, which leave room for its shadow
    // Puts 24 pixels between the card's inner edge and the Markdown on every side.
    layout->setContentsMargins(24, 24, 24, 24);
    auto *notes = new MarkdownView(markdown);
    notes->setObjectName(QStringLiteral("notes"));
    layout->addWidget(notes);
    return card;
}

} // namespace

MeetingNotesTab::MeetingNotesTab(const Meeting &meeting, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notesTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    if (meeting.meetingNotes.isEmpty()) {
        column->addWidget(new EmptyStateBlock(QStringLiteral("doc.text"), QStringLiteral("No meeting notes yet"),
                                              QStringLiteral("Notes Agent is processing the notes and may take a few minutes. "
                                                             "Meeting notes will appear here after processing.")));
    } else {
        column->addWidget(notesCard(meeting.meetingNotes));
    }
    // Added below either the placeholder or the notes card, so the analysis can show even while
    // the notes are missing.
    if (KnowledgeAnalysisView::hasContent(meeting.knowledgeAnalysis))
        column->addWidget(new KnowledgeAnalysisView(meeting.knowledgeAnalysis));
}
