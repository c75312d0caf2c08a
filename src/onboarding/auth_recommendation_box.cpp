/*
 * Builds a tinted, outlined box with a header of symbol, title and wrapped description, and then a
 * sign-up part chosen by the constructor's arguments. With showButtonsAlways, the sign-up stack
 * appears at once with a separator under it. Otherwise, with link text, an accordion link reveals
 * and conceals a hidden stack. The stack's two buttons come from signUpButton, and each click only
 * re-emits signUpRequested with that button's provider. setAccordionOpen needs both m_signUp and
 * m_chevronTurn, and only the link's click calls it, after the constructor has built both.
 */
#include "onboarding/auth_recommendation_box.h"

#include "core/app_links.h"
#include "ui/animated_value.h"
#include "ui/color.h"
#include "ui/plain_button.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/svg_image.h"
#include "ui/symbol_label.h"
#include "ui/terms_agreement_text.h"
#include "ui/transition.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Each button is a PlainButton wrapping a fixed 40-pixel outlined face that ignores the mouse, so
// the clicks and the pointing cursor belong to the button and the face only draws. The provider
// picks the object name, logo and label; any provider other than google gets the Microsoft ones.
QAbstractButton *signUpButton(OAuthProvider provider)
{
    const bool google = provider == OAuthProvider::google;
    auto *button = new PlainButton;
    button->setObjectName(google ? QStringLiteral("signUpGoogle") : QStringLiteral("signUpMicrosoft"));
    button->setCursor(Qt::PointingHandCursor);
    auto *outer = new QVBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *face = (new Surface(Color::secondaryBackground(), 8))->withOutline(Color::borderPrimary(), 1);
    face->setFixedHeight(40);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(face);
    row->setSpacing(12);
    row->addStretch();
    row->addWidget(new SvgImage(google ? QStringLiteral(":/images/google-login-logo.svg")
                                       : QStringLiteral(":/images/ms-login-logo.svg"),
                                QSize(18, 18)));
    row->addWidget((new StyledLabel(google ? QStringLiteral("Sign up with Google work account")
                                           : QStringLiteral("Sign up with Microsoft work account"),
                                    14, QFont::Medium))
                       ->color(Color::textPrimary()));
    // The stretches on both sides centre the logo and label within the face.
    row->addStretch();
    outer->addWidget(face);
    return button;
}

// A 1-pixel rule that takes all the width its layout gives it; separator places one on each side
// of its text.
QWidget *line()
{
    auto *rule = new Surface(Color::borderTertiary(), 0);
    rule->setFixedHeight(1);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

} // namespace

AuthRecommendationBox::AuthRecommendationBox(const QString &iconName, const QString &title, const QString &description,
                                             bool showButtonsAlways, std::optional<QString> accordionLinkText,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AuthRecommendationBox"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The whole box is one Surface with a 5% accent fill and a 20% accent outline; the outer
    // layout has no margins, so the surface fills the widget.
    auto *box = (new Surface(Color::accentPrimary().withOpacity(0.05), 12))
                    ->withOutline(Color::accentPrimary().withOpacity(0.2), 1);
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SymbolLabel(iconName, 20, Color::accentPrimary()), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget((new StyledLabel(title, 16, QFont::DemiBold))->color(Color::textPrimary()));
    texts->addWidget((new StyledLabel(description, 14, QFont::Normal))->color(Color::textSecondary())->wrapped());
    header->addLayout(texts, 1);
    column->addLayout(header);

    // With showButtonsAlways the link text is ignored. With neither a flag nor link text, only the
    // header is laid out and m_signUp stays null.
    if (showButtonsAlways) {
        column->addWidget(signUpStack());
        column->addWidget(separator());
    } else if (accordionLinkText) {
        column->addWidget(accordionLink(*accordionLinkText), 0, Qt::AlignLeft);
        column->addWidget(signUpStack());
        // The stack starts hidden, matching m_isAccordionOpen being false and the chevron at 0
        // degrees.
        m_signUp->hide();
    }
}

QWidget *AuthRecommendationBox::signUpStack()
{
    // Stores the stack in m_signUp, which setAccordionOpen later reveals or conceals; the
    // constructor calls this at most once.
    m_signUp = new QWidget;
    auto *column = new QVBoxLayout(m_signUp);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const OAuthProvider provider : {OAuthProvider::google, OAuthProvider::microsoft}) {
        QAbstractButton *button = signUpButton(provider);
        // The provider is captured by value, so each button announces its own provider.
        connect(button, &QAbstractButton::clicked, this, [this, provider] { Q_EMIT signUpRequested(provider); });
        column->addWidget(button);
    }
    auto *terms = new TermsAgreementText(AppLinks::website());
    terms->setContentsMargins(0, 8, 0, 0);
    column->addWidget(terms);
    return m_signUp;
}

QWidget *AuthRecommendationBox::separator()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(line(), 1, Qt::AlignVCenter);
    auto *text = (new StyledLabel(QStringLiteral("Or continue with personal email"), 12, QFont::Medium))
                     ->color(Color::textSecondary());
    text->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(text);
    layout->addWidget(line(), 1, Qt::AlignVCenter);
    return row;
}

QAbstractButton *AuthRecommendationBox::accordionLink(const QString &text)
{
    auto *link = new PlainButton;
    link->setObjectName(QStringLiteral("accordionLink"));
    link->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    // With empty link text the link shows the chevron alone.
    if (!text.isEmpty())
        row->addWidget((new StyledLabel(text, 14, QFont::Medium))->color(Color::accentPrimary()));
    // The chevron turns over while open: pointing up.
    m_chevron = new SymbolLabel(QStringLiteral("chevron.down"), 12, Color::accentPrimary());
    row->addWidget(m_chevron);
    const Motion::Timing timing = Motion::standard();
    // The rotation starts at 0 and moves with the standard motion timing. Its setter only touches
    // the chevron, and parenting it to this ties its lifetime to the box.
    m_chevronTurn = new AnimatedValue(
        0.0, std::chrono::milliseconds(timing.milliseconds), timing.curve,
        [chevron = m_chevron](qreal degrees) { chevron->setRotation(degrees); }, this);
    m_chevronTurn->setObjectName(QStringLiteral("chevronTurn"));
    // Each click flips the stored state, so a second click closes what the first opened.
    connect(link, &QAbstractButton::clicked, this, [this] { setAccordionOpen(!m_isAccordionOpen); });
    return link;
}

void AuthRecommendationBox::setAccordionOpen(bool open)
{
    m_isAccordionOpen = open;
    const Motion::Timing timing = Motion::standard();
    // 180 degrees turns the down-pointing chevron up while the stack is open.
    m_chevronTurn->animateTo(open ? 180.0 : 0.0);
    if (open)
        Transition::reveal(m_signUp, timing);
    else
        Transition::conceal(m_signUp, timing);
}

#include "moc_auth_recommendation_box.cpp"
