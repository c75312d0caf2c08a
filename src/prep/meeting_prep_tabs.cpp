/*
 * Builds the content widget of each meeting-preparation tab from the research results of one
 * company. make picks the company by index and the tab's sections; the helpers compose titled
 * cards from a rounded icon badge, a heading and either a Markdown view or an empty-state row. The
 * overview tab also lists one ParticipantCard per researched participant, each with an initials
 * avatar and a background that cross-fades on hover. initials and cleanedDocumentation prepare
 * participant text for those cards.
 */
#include "prep/meeting_prep_tabs.h"

#include "ui/animated_value.h"
#include "ui/appearance.h"
#include "ui/card_frame.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/link_button.h"
#include "ui/markdown_view.h"
#include "ui/motion.h"
#include "ui/open_meeting_url.h"
#include "ui/rounded_panel.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"
#include "ui/theme_binding.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace MeetingPrepTabs {
namespace {

// An absent or empty optional string both count as missing.
bool isPresent(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// A rounded square in the subtle accent with a symbol on it.
QWidget *iconBadge(const QString &symbol, int size, int symbolSize, const DynamicColor &symbolColor)
{
    // The badge's symbol is centred in a fixed square of `size` pixels with corners of radius 8.
    auto *badge = new RoundedPanel(Color::accentSubtle(), 8);
    badge->setFixedSize(size, size);
    auto *layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, symbolSize, symbolColor), 0, Qt::AlignCenter);
    return badge;
}

// A 32-pixel badge with a 16-pixel symbol, the title beside it, and a stretch keeping both at the
// left.
QHBoxLayout *sectionHeader(const QString &symbol, const QString &title)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(iconBadge(symbol, 32, 16, Color::accentPrimary()), 0, Qt::AlignVCenter);
    row->addWidget((new StyledLabel(title, Font::heading4()))->color(Color::textPrimary()), 0, Qt::AlignVCenter);
    row->addStretch();
    return row;
}

QVBoxLayout *cardColumn(CardFrame *card, int spacing)
{
    auto *column = new QVBoxLayout(card); // inside the card's margins, which leave room for its shadow
    // Inner padding of 20 on every side, within the card's own margins.
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(spacing);
    return column;
}

// A half-opacity card-background row with an info symbol; the object name lets it be found in the
// widget tree.
QWidget *emptyStateRow(const QString &message)
{
    auto *row = new RoundedPanel(Color::cardBackground().withOpacity(0.5), 8);
    row->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(new SymbolLabel(QStringLiteral("info.circle"), 20, Color::textTertiary()), 0, Qt::AlignVCenter);
    // The message takes the stretch and wraps, so long texts grow the row in height rather than
    // width.
    layout->addWidget((new StyledLabel(message, Font::bodyMedium()))->color(Color::textSecondary())->wrapped(), 1,
                      Qt::AlignVCenter);
    return row;
}

// A titled section card holding a Markdown text, or the empty-state row when there is none.
QWidget *sectionCard(const QString &objectName, const QString &symbol, const QString &title,
                     const std::optional<QString> &markdown, const QString &emptyText)
{
    auto *card = new CardFrame(CardStyle::shadowMedium(), Color::secondaryBackground());
    card->setObjectName(objectName);
    QVBoxLayout *column = cardColumn(card, 16);
    column->addLayout(sectionHeader(symbol, title));
    // Shows the Markdown when the text is present and non-empty, or present and there is no
    // empty-state text; otherwise the empty-state row with emptyText, which is also used when the
    // text is absent.
    if (markdown && (!markdown->isEmpty() || emptyText.isEmpty()))
        column->addWidget(new MarkdownView(*markdown));
    else
        column->addWidget(emptyStateRow(emptyText));
    return card;
}

// A card with a 40-pixel badge beside a "Deal Status" caption and the wrapped status text.
QWidget *dealStatusCard(const QString &status)
{
    auto *card = new CardFrame(CardStyle::shadowMedium(), Color::secondaryBackground());
    card->setObjectName(QStringLiteral("dealStatus"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(iconBadge(QStringLiteral("chart.line.uptrend.xyaxis"), 40, 20, Color::accentSecondary()), 0,
                   Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget((new StyledLabel(QStringLiteral("Deal Status"), Font::labelSmall()))->color(Color::textSecondary()));
    texts->addWidget((new StyledLabel(status, Font::subheading()))->color(Color::textPrimary())->wrapped());
    row->addLayout(texts, 1);
    // Spacing 0 because the column holds only this one row.
    cardColumn(card, 0)->addLayout(row);
    return card;
}

// A circle with a gradient from the primary to the secondary accent and the initials in white.
class InitialsAvatar : public QWidget
{
public:
    // A fixed 56×56 circle; the initials also serve as its accessible name.
    explicit InitialsAvatar(QString initials)
        : m_initials(std::move(initials))
    {
        setFixedSize(56, 56);
        setAccessibleName(m_initials);
        // The gradient colours are resolved when painting, so a scheme change only needs a
        // repaint.
        ThemeBinding::bind(this, QStringLiteral("initials"), [this](ColorScheme) { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Color::accentPrimary().current());
        gradient.setColorAt(1, Color::accentSecondary().current());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(Font::system(20, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

// One participant: avatar, name, role and address, the LinkedIn link, then the documentation.
// The background lightens while the pointer is over the card, cross-fading over 0.2 s.
class ParticipantCard : public CardFrame
{
public:
    static constexpr int kHoverMilliseconds = 200;

    // The animated value goes from 0 (card colour) to 1 (hovered colour) and repaints on every
    // step; parented to the card, it is deleted with it.
    explicit ParticipantCard(const ParticipantResearchLLMResponse &participant)
        : CardFrame(CardStyle::shadowMedium(), Color::cardBackground())
        , m_hover(new AnimatedValue(0.0, std::chrono::milliseconds(kHoverMilliseconds), Motion::easeInOut(),
                                    [this](qreal) { update(); }, this))
    {
        setObjectName(QStringLiteral("participantCard"));
        // Without WA_Hover the widget receives no HoverEnter or HoverLeave events.
        setAttribute(Qt::WA_Hover);
        m_hover->setObjectName(QStringLiteral("participantHover"));
        QVBoxLayout *column = cardColumn(this, 16);
        auto *header = new QHBoxLayout;
        header->setSpacing(12);
        header->addWidget(new InitialsAvatar(initials(participant.participantName)), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget((new StyledLabel(participant.participantName, Font::subheading()))->color(Color::textPrimary()));
        // The role line is left out when missing or empty, while the name and email are always
        // shown.
        if (isPresent(participant.participantRole))
            texts->addWidget((new StyledLabel(*participant.participantRole, Font::bodySmall()))->color(Color::textSecondary()));
        texts->addWidget((new StyledLabel(participant.participantEmail, Font::bodySmall()))->color(Color::textTertiary()));
        header->addLayout(texts, 1);
        column->addLayout(header);
        if (isPresent(participant.participantLinkedinUrl)) {
            auto *link = new LinkButton(*participant.participantLinkedinUrl, Color::accentSecondary(), Font::bodySmall().pixelSize());
            link->setObjectName(QStringLiteral("linkedIn"));
            // The address is captured by value, and the button is the connection's context, so the
            // handler goes away with the button.
            connect(link, &QPushButton::clicked, link, [url = *participant.participantLinkedinUrl] { openMeetingURL(url); });
            column->addWidget(link, 0, Qt::AlignLeft);
        }
        // A one-pixel-high panel with square corners serves as the divider.
        auto *divider = new RoundedPanel(Color::borderTertiary(), 0);
        divider->setFixedHeight(1);
        column->addWidget(divider);
        // Literal "\n" sequences in the documentation are turned into line breaks before
        // rendering.
        auto *documentation = new MarkdownView(cleanedDocumentation(participant.fullDocumentation));
        documentation->setObjectName(QStringLiteral("documentation"));
        column->addWidget(documentation);
    }

protected:
    bool event(QEvent *event) override
    {
        // animateTo starts from the current value, so leaving halfway through the fade reverses
        // from there.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            m_hover->animateTo(event->type() == QEvent::HoverEnter ? 1.0 : 0.0);
        return CardFrame::event(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        // How far the background is from the card colour (0) towards the hovered one (1).
        const qreal share = m_hover->value();
        // At 0 the base class paints the card as usual; above 0 the card is painted here with a
        // blended fill, e.g. 0.5 lies halfway between the card and elevated backgrounds.
        if (share <= 0) {
            CardFrame::paintEvent(event);
            return;
        }
        // Both colours are resolved for the current scheme so the blend matches the theme in use.
        const ColorScheme scheme = Appearance::shared()->colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill =
            Motion::blend(Color::cardBackground().resolve(scheme), Color::elevatedBackground().resolve(scheme), share);
        CardStyle::shadowMedium().paintCard(painter, cardRect(), fill, scheme);
    }

private:
    AnimatedValue *m_hover;
};

// The deal-status card appears only when a non-empty status exists; the participants section and
// its header are always added, even with no participants, followed by the previous-meeting
// insights card.
void overviewTab(const LLMResearchResultForCompany &research, QVBoxLayout *column)
{
    if (isPresent(research.estimatedDealStatus))
        column->addWidget(dealStatusCard(*research.estimatedDealStatus));
    auto *participants = new QWidget;
    participants->setObjectName(QStringLiteral("participants"));
    auto *list = new QVBoxLayout(participants);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(16);
    list->addLayout(sectionHeader(QStringLiteral("person.2"), QStringLiteral("Meeting Participants")));
    for (const ParticipantResearchLLMResponse &participant : research.participantResearch)
        list->addWidget(new ParticipantCard(participant));
    column->addWidget(participants);
    column->addWidget(sectionCard(QStringLiteral("previousMeetingInsights"), QStringLiteral("clock.arrow.circlepath"),
                                  QStringLiteral("Previous Meeting Insights"), research.previousMeetingsSummary,
                                  QStringLiteral("No previous meetings recorded with Verbalo")));
}

} // namespace

// Always returns a widget named "prepTab"; with no results or an index outside them it is left
// empty, without a layout.
QWidget *make(PrepTab tab, const MeetingPrepData &prep, int companyIndex)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("prepTab"));
    const auto &results = prep.companySpecificResearchResults;
    // companySpecificResearchResults is optional, so a missing list is treated like an
    // out-of-range index.
    if (!results || companyIndex < 0 || companyIndex >= results->size())
        return content;
    const LLMResearchResultForCompany &research = results->at(companyIndex);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    switch (tab) {
    case PrepTab::overviewAndTips:
        overviewTab(research, column);
        break;
    case PrepTab::talkingPoints:
        column->addWidget(sectionCard(QStringLiteral("talkingPoints"), QStringLiteral("lightbulb.fill"),
                                      QStringLiteral("Talking Points & Tips"), research.talkingPointsAndTips,
                                      QStringLiteral("No talking points available")));
        break;
    // With no empty-state text, a present but empty research text still gets a Markdown view.
    case PrepTab::customerDetails:
        column->addWidget(sectionCard(QStringLiteral("companyResearch"), QStringLiteral("doc.text.magnifyingglass"),
                                      QStringLiteral("Company Research"), research.companyResearchDetailed, QString()));
        break;
    case PrepTab::previousMeetings:
        column->addWidget(sectionCard(QStringLiteral("notesRecap"), QStringLiteral("note.text"),
                                      QStringLiteral("Meeting Notes Recap"), research.notesRecap,
                                      QStringLiteral("No previous meetings recorded with Verbalo")));
        break;
    }
    return content;
}

// Uses the first letters of the first two space-separated words, otherwise the first two
// characters, uppercased: "ada lovelace" gives "AL", "ada" gives "AD", an empty name gives an
// empty string.
QString initials(const QString &participantName)
{
    const QStringList pieces = participantName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    if (pieces.size() >= 2)
        result = pieces.at(0).left(1) + pieces.at(1).left(1);
    else
        result = participantName.left(2);
    return result.toUpper();
}

// Replaces escaped "\n" pairs with real line breaks, then collapses runs of three line breaks to
// two in one left-to-right pass: four line breaks become three, not two.
QString cleanedDocumentation(const QString &text)
{
    QString cleaned = text;
    cleaned.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    cleaned.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return cleaned;
}

} // namespace MeetingPrepTabs
