#include "onboarding/onboarding_tutorial_view.h"

#include "core/app_state.h"
#include "onboarding/onboarding_state.h"
#include "onboarding/page_dots.h"
#include "onboarding/tutorial_slide_view.h"
#include "ui/appearance.h"
#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/font.h"
#include "ui/markdown_image_loader.h"
#include "ui/plain_button.h"
#include "ui/scroll_area.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"
#include "ui/transition.h"
#include "ui/widget_picture.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 800;

// The slides' pictures are in the colour scheme's folder under the base address.
QString pictureFolder(const QString &imageBaseURL)
{
    return imageBaseURL
        + (Appearance::shared()->colorScheme() == ColorScheme::dark ? QStringLiteral("/dark")
                                                                    : QStringLiteral("/light"));
}

void requestPicture(MarkdownImageLoader *loader, const TutorialSlide &slide)
{
    if (const std::optional<QUrl> address = TutorialSlides::imageAddress(slide))
        loader->request(*address);
}

Motion::Timing slideSpring()
{
    return Motion::springTiming<Motion::Spring{0.4, 0.8}>();
}

// A symbol on a round secondary-background button.
QAbstractButton *roundButton(const QString &objectName, const QString &symbol, int symbolSize, int padding,
                             bool outlined, const DynamicColor &color)
{
    auto *button = new PlainButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    auto *outer = new QVBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    const int diameter = symbolSize + 2 * padding;
    auto *circle = new Surface(Color::secondaryBackground(), diameter / 2.0);
    if (outlined)
        circle->withOutline(Color::borderSecondary(), 1);
    circle->setFixedSize(diameter, diameter);
    circle->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(circle);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbol, symbolSize, color), 0, Qt::AlignCenter);
    outer->addWidget(circle);
    return button;
}

// White text (and an arrow) on the accent colour.
QAbstractButton *primaryButton(const QString &objectName, const QString &title, const QFont &font, int sidePadding,
                               bool arrow)
{
    auto *button = new PlainButton;
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    auto *outer = new QVBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *face = new Surface(Color::accentPrimary(), 8);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(face);
    row->setContentsMargins(sidePadding, 10, sidePadding, 10);
    row->setSpacing(6);
    row->addWidget((new StyledLabel(title, font))->color(DynamicColor::fixed(Qt::white)));
    if (arrow)
        row->addWidget(new SymbolLabel(QStringLiteral("arrow.right"), 12, DynamicColor::fixed(Qt::white)), 0,
                       Qt::AlignVCenter);
    outer->addWidget(face);
    return button;
}

// The slide's part of the card: as tall as the slide asks for at the card's width, and scrolling
// where the card has less room, between its header and its footer, which stay in view.
class SlideScroll : public ScrollArea
{
public:
    // Shows `slideFrame` in a holder of its own, whose layout a change of slide may replace it in
    // while the change runs.
    explicit SlideScroll(QWidget *slideFrame)
    {
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(slideFrame);
        setContent(holder);
    }

    QSize sizeHint() const override
    {
        const QWidget *holder = widget();
        return QSize(kCardWidth, holder->hasHeightForWidth() ? holder->heightForWidth(kCardWidth)
                                                              : holder->sizeHint().height());
    }

protected:
    // The card around takes the slide's new height whenever what the slide shows changed.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return ScrollArea::eventFilter(watched, event);
    }
};

// Centres the card in the room it has: as tall as its contents ask where that room holds it, else
// as tall as the room (its slide scrolls), and never lower than its minimum (its header, its
// footer and a little of the slide), below which the scroll area around scrolls. It lays the card
// out itself: the scroll area would make a widget with a layout as tall as that layout's height
// for its width, which is the card's full height.
class CardHolder : public QWidget
{
public:
    explicit CardHolder(QWidget *card)
        : m_card(card)
    {
        card->setParent(this);
    }

    QSize sizeHint() const override { return QSize(m_card->minimumWidth(), wantedHeight()).grownBy(kMargins); }
    QSize minimumSizeHint() const override { return m_card->minimumSizeHint().grownBy(kMargins); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) { // the card's contents changed
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    static constexpr QMargins kMargins{11, 11, 11, 11};

    // The card's height with all its contents at the height they ask for (it has a fixed width).
    int wantedHeight() const
    {
        const int width = m_card->minimumWidth();
        return m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    }

    void place()
    {
        const QRect room = rect().marginsRemoved(kMargins);
        const int height = qMax(qMin(wantedHeight(), room.height()), m_card->minimumSizeHint().height());
        QRect placed(0, 0, m_card->minimumWidth(), height);
        placed.moveCenter(room.center());
        m_card->setGeometry(placed);
    }

    QWidget *const m_card;
};

} // namespace

OnboardingTutorialView::OnboardingTutorialView(OnboardingState *onboardingState, const AppState *appState,
                                               QString imageBaseURL, MarkdownImageLoader *imageLoader, QWidget *parent)
    : QWidget(parent)
    , m_onboardingState(onboardingState)
    , m_appState(appState)
    , m_imageBaseURL(std::move(imageBaseURL))
    , m_imageLoader(imageLoader)
{
    setObjectName(QStringLiteral("OnboardingTutorialView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = (new Surface(Color::cardBackground(), 16))
                     ->withShadow(DropShadow(QColor(0, 0, 0, 51), 20, QPointF(0, 10)), Surface::ShadowRoom::allSides);
    card->setObjectName(QStringLiteral("tutorialCard"));
    const QMargins reach = card->contentsMargins();
    card->setFixedWidth(kCardWidth + reach.left() + reach.right());
    auto *column = new QVBoxLayout(card);
    column->setSpacing(0);
    column->addWidget(header());
    m_slideFrame = new QWidget;
    m_slideFrame->setObjectName(QStringLiteral("slideFrame"));
    m_slideHolder = new QVBoxLayout(m_slideFrame);
    m_slideHolder->setContentsMargins(0, 0, 0, 0);
    m_slideScroll = new SlideScroll(m_slideFrame);
    column->addWidget(m_slideScroll, 1);
    column->addWidget(footer());
    // Where the window has less room than the card would take, the slide scrolls with the
    // buttons in view: the tutorial never makes the window larger.
    auto *scroll = new ScrollArea;
    scroll->setContent(new CardHolder(card));
    outer->addWidget(scroll);
    connect(Appearance::shared(), &Appearance::colorSchemeChanged, this, &OnboardingTutorialView::render);
    render();
}

void OnboardingTutorialView::requestFirstPictures(const QString &imageBaseURL, MarkdownImageLoader *imageLoader)
{
    const QString folder = pictureFolder(imageBaseURL);
    requestPicture(imageLoader, TutorialSlides::demoSlides(folder).constFirst());
    requestPicture(imageLoader, TutorialSlides::companySlides(folder).constFirst());
}

QList<TutorialSlide> OnboardingTutorialView::slides() const
{
    return TutorialSlides::slidesFor(m_appState->currentCompany(), pictureFolder(m_imageBaseURL));
}

QWidget *OnboardingTutorialView::header()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 24, 24, 24);
    row->addWidget((new StyledLabel(QStringLiteral("Getting Started"), Font::heading2()))->color(Color::textPrimary()));
    row->addStretch();
    QAbstractButton *close =
        roundButton(QStringLiteral("closeTutorial"), QStringLiteral("xmark"), 14, 8, false, Color::textTertiary());
    connect(close, &QAbstractButton::clicked, this, &OnboardingTutorialView::completeTutorial);
    row->addWidget(close);
    return bar;
}

QWidget *OnboardingTutorialView::footer()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(12);
    m_dots = new PageDots;
    row->addWidget(m_dots, 0, Qt::AlignVCenter);
    m_counter = (new StyledLabel(QString(), Font::bodySmall()))->color(Color::textTertiary());
    m_counter->setObjectName(QStringLiteral("slideCounter"));
    row->addWidget(m_counter);
    row->addStretch();

    m_back =
        roundButton(QStringLiteral("previousSlide"), QStringLiteral("arrow.left"), 14, 10, true, Color::textPrimary());
    connect(m_back, &QAbstractButton::clicked, this, &OnboardingTutorialView::showPreviousSlide);
    row->addWidget(m_back);
    auto *skip = new PlainButton;
    skip->setObjectName(QStringLiteral("skipTutorial"));
    skip->setCursor(Qt::PointingHandCursor);
    auto *skipLayout = new QHBoxLayout(skip);
    skipLayout->setContentsMargins(4, 0, 4, 0);
    skipLayout->addWidget((new StyledLabel(QStringLiteral("Skip"), Font::labelSmall()))->color(Color::textSecondary()));
    connect(skip, &QAbstractButton::clicked, this, &OnboardingTutorialView::completeTutorial);
    m_skip = skip;
    row->addWidget(m_skip);
    m_next = primaryButton(QStringLiteral("nextSlide"), QStringLiteral("Next"), Font::labelSmall(), 16, true);
    connect(m_next, &QAbstractButton::clicked, this, &OnboardingTutorialView::advance);
    row->addWidget(m_next);
    m_getStarted =
        primaryButton(QStringLiteral("getStarted"), QStringLiteral("Get Started"), Font::labelMedium(), 20, false);
    connect(m_getStarted, &QAbstractButton::clicked, this, &OnboardingTutorialView::advance);
    row->addWidget(m_getStarted);
    return bar;
}

void OnboardingTutorialView::showPreviousSlide()
{
    if (m_currentSlide == 0)
        return;
    changeSlide(m_currentSlide - 1);
}

void OnboardingTutorialView::advance()
{
    if (m_currentSlide >= slides().size() - 1) {
        completeTutorial();
        return;
    }
    changeSlide(m_currentSlide + 1);
}

void OnboardingTutorialView::completeTutorial()
{
    m_onboardingState->setHasCompletedTutorial(true);
}

void OnboardingTutorialView::render()
{
    Transition::finish(m_slideFrame);
    const int count = int(showSlide());
    m_dots->setPages(count, m_currentSlide);
    for (const TutorialSlide &slide : slides())
        requestPicture(m_imageLoader, slide);
}

void OnboardingTutorialView::changeSlide(int index)
{
    Transition::finish(m_slideFrame);
    const QImage before = WidgetPicture::of(m_slideFrame);
    m_currentSlide = index;
    showSlide();
    m_dots->moveTo(index);
    Transition::crossfade(m_slideFrame, before, slideSpring());
}

qsizetype OnboardingTutorialView::showSlide()
{
    const QList<TutorialSlide> all = slides();
    const int last = int(all.size()) - 1;
    while (QLayoutItem *item = m_slideHolder->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_slideHolder->addWidget(new TutorialSlideView(all.at(m_currentSlide), m_imageLoader));
    // Each slide shows from its top.
    m_slideScroll->verticalScrollBar()->setValue(0);
    m_counter->setText(QStringLiteral("%1 of %2").arg(m_currentSlide + 1).arg(last + 1));
    // The focus stays on the button that moves on when the one that had it goes (Qt would hand it
    // to the next in the chain: the close button).
    const bool forwardFocused = m_next->hasFocus() || m_getStarted->hasFocus();
    const bool backFocused = m_back->hasFocus();
    m_back->setVisible(m_currentSlide >= 1);
    m_skip->setVisible(m_currentSlide < last);
    m_next->setVisible(m_currentSlide < last);
    m_getStarted->setVisible(m_currentSlide == last);
    QAbstractButton *forward = m_currentSlide == last ? m_getStarted : m_next;
    // The keyboard starts on the button that moves on, never on the close button.
    setFocusProxy(forward);
    if (forwardFocused || (backFocused && !m_back->isVisible()))
        forward->setFocus(Qt::OtherFocusReason);
    return all.size();
}

void OnboardingTutorialView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102));
}

#include "moc_onboarding_tutorial_view.cpp"
