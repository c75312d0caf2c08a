#include "overlay/meeting_assistant_view.h"

#include "overlay/compositor_watch.h"
#include "overlay/in_meeting_menu_view.h"
#include "transcription/live_transcription.h"
#include "ui/animated_value.h"
#include "ui/appearance.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/glass_material.h"
#include "ui/liquid_glass_container.h"
#include "ui/motion.h"
#include "ui/symbol_icon.h"
#include "ui/theme_binding.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// One of the row's two symbol buttons: grown to 1.05 about its centre while the pointer is over it
// (ease-out, 0.15 seconds). It takes no mouse presses itself: they go on to the row. With a second
// symbol it shows the first at a blend of 0 and the second at 1, the two cross-faded in between.
class PillSymbol : public QWidget
{
public:
    static constexpr qreal kHoverScale = 1.05;

    PillSymbol(const QString &objectName, const QString &symbolName, int pixelSize, const QString &otherSymbol = {})
        : m_symbolName(symbolName)
        , m_otherSymbol(otherSymbol)
        , m_pixelSize(pixelSize)
        , m_scale(new AnimatedValue(
              1.0, kHoverDuration, Motion::easeOut(), [this](qreal) { update(); }, this))
    {
        setObjectName(objectName);
        setFixedSize(48, 40);
    }

    void setBlend(qreal blend)
    {
        m_blend = std::clamp(blend, 0.0, 1.0);
        update();
    }

protected:
    void enterEvent(QEnterEvent *) override { m_scale->animateTo(kHoverScale); }
    void leaveEvent(QEvent *) override { m_scale->animateTo(1.0); }
    void paintEvent(QPaintEvent *) override
    {
        QColor color = GlassMaterial::primary(Appearance::shared()->colorScheme());
        color.setAlphaF(0.8f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_scale->value(), m_scale->value());
        painter.translate(-centre);
        if (m_otherSymbol.isEmpty() || m_blend < 1.0) {
            painter.setOpacity(m_otherSymbol.isEmpty() ? 1.0 : 1.0 - m_blend);
            SymbolIcon::paint(painter, QRectF(rect()), m_symbolName, m_pixelSize, color);
        }
        if (!m_otherSymbol.isEmpty() && m_blend > 0.0) {
            painter.setOpacity(m_blend);
            SymbolIcon::paint(painter, QRectF(rect()), m_otherSymbol, m_pixelSize, color);
        }
    }

private:
    QString m_symbolName;
    QString m_otherSymbol;
    int m_pixelSize;
    qreal m_blend = 0.0;
    AnimatedValue *m_scale;
};

PillLogo::PillLogo(QWidget *parent)
    : LiquidGlassContainer(16, true, false, parent)
    , m_renderer(new QSvgRenderer(QStringLiteral(":/images/verbalo-logo.svg"), this))
    , m_hoverScale(new AnimatedValue(
          1.0, kHoverDuration, Motion::easeOut(), [this](qreal value) { setScale(value); }, this))
{
    setFixedSize(92 + 2 * kRoom, 40 + 2 * kRoom);
    setContentsMargins(kRoom, kRoom, kRoom, kRoom);
}

void PillLogo::enterEvent(QEnterEvent *event)
{
    m_hoverScale->animateTo(kHoverScale);
    LiquidGlassContainer::enterEvent(event);
}

void PillLogo::leaveEvent(QEvent *event)
{
    m_hoverScale->animateTo(1.0);
    LiquidGlassContainer::leaveEvent(event);
}

void PillLogo::paintEvent(QPaintEvent *event)
{
    LiquidGlassContainer::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = glassRect().center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    const QSizeF logo = QSizeF(m_renderer->defaultSize()).scaled(QSizeF(28, 28), Qt::KeepAspectRatio);
    m_renderer->render(&painter, QRectF(QPointF(-logo.width() / 2, -logo.height() / 2), logo));
}

namespace {

// A line of text on glass under the row, where the eye rests on the pill; it takes no pointer.
LiquidGlassContainer *makeCaption(const QString &text)
{
    auto *glass = new LiquidGlassContainer(10, true, true);
    glass->setObjectName(QStringLiteral("pillCaption"));
    glass->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(glass);
    row->setContentsMargins(10, 4, 10, 4);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("pillCaptionText"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Font::caption());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    ThemeBinding::bind(label, QStringLiteral("color"), [label](ColorScheme scheme) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, GlassMaterial::primary(scheme));
        label->setPalette(palette);
    });
    row->addWidget(label);
    return glass;
}

} // namespace

// The quiet mark over the logo, a small dot at half strength: the transcription failed or lost
// audio (warning colour), or the meeting is finishing while kept audio goes out (accent colour).
class TranscriptionMark : public QWidget
{
public:
    TranscriptionMark()
    {
        setFixedSize(8, 8);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void showSaying(const QString &text, bool finishing)
    {
        setToolTip(text);
        setAccessibleName(text);
        m_finishing = finishing;
        setVisible(true);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor color = m_finishing ? Color::glassAccent() : Color::glassWarning();
        color.setAlphaF(0.7f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    bool m_finishing = false;
};

MeetingAssistantView::MeetingAssistantView(std::function<void()> onExpand, std::function<void()> onEndMeeting,
                                           InMeetingMenuActions menuActions, LiveTranscription *transcription,
                                           QWidget *parent)
    : QWidget(parent)
    , m_onExpand(std::move(onExpand))
    , m_onEndMeeting(std::move(onEndMeeting))
    , m_transcription(transcription)
{
    setObjectName(QStringLiteral("MeetingAssistant"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0); // the glass's shadow leaves room enough around it
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    m_row = new LiquidGlassContainer(16, true, true);
    m_row->setObjectName(QStringLiteral("pillRow"));
    auto *row = new QHBoxLayout(m_row);
    // The logo keeps room around its glass to grow into; the glass itself is 8 and 6 points in.
    row->setContentsMargins(8 - PillLogo::kRoom, 6 - PillLogo::kRoom, 8 - PillLogo::kRoom, 6 - PillLogo::kRoom);
    row->setSpacing(0);

    m_logo = new PillLogo;
    m_transcriptionMark = new TranscriptionMark;
    m_transcriptionMark->hide();
    m_transcriptionMark->setParent(m_logo);
    m_transcriptionMark->move(PillLogo::kRoom + 92 - 8 - 6, PillLogo::kRoom + 5);
    row->addWidget(m_logo);

    // Folded, then unfolded: the symbol changes with the menu, over its fold and unfold.
    m_menuSymbol = new PillSymbol(QStringLiteral("menuButton"), QStringLiteral("line.3.horizontal"), 18,
                                  QStringLiteral("line.3.horizontal.decrease"));
    row->addWidget(m_menuSymbol);
    row->addWidget(new PillSymbol(QStringLiteral("endControl"), QStringLiteral("xmark"), 14));
    column->addWidget(m_row, 0, Qt::AlignHCenter);
    m_row->installEventFilter(this);
    m_caption = makeCaption(QString::fromUtf8(kFinishingText));
    m_caption->hide();
    column->addWidget(m_caption, 0, Qt::AlignHCenter);

    m_compositor = new CompositorWatch(this);
    m_menu = new InMeetingMenuView(std::move(menuActions), this);
    m_menu->hide();
    m_menuReveal = new AnimatedValue(
        0.0, kMenuDuration, Motion::easeInOut(),
        [this](qreal opacity) {
            showMenuAt(opacity);
            m_menuSymbol->setBlend(opacity);
        },
        this);
    m_menuReveal->setObjectName(QStringLiteral("menuReveal"));
    connect(m_menuReveal, &AnimatedValue::arrived, this, [this] {
        if (!m_menuShown)
            setMenuUnfolded(false);
        else
            update(); // the menu at rest takes the pointer only where it draws: the panel looks again
    });
    m_menuSpace = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addItem(m_menuSpace);

    if (m_transcription) {
        connect(m_transcription, &LiveTranscription::connectionStatusChanged, this,
                &MeetingAssistantView::updateTranscriptionMark);
        connect(m_transcription, &LiveTranscription::errorMessageChanged, this,
                &MeetingAssistantView::updateTranscriptionMark);
        connect(m_transcription, &LiveTranscription::finishingChanged, this,
                &MeetingAssistantView::updateTranscriptionMark);
        connect(m_transcription, &LiveTranscription::droppedAudioChanged, this,
                &MeetingAssistantView::updateTranscriptionMark);
    }
    updateTranscriptionMark();
}

MeetingAssistantView::~MeetingAssistantView() = default;

bool MeetingAssistantView::isMenuShown() const
{
    return m_menuShown;
}

bool MeetingAssistantView::showsTranscriptionMark() const
{
    return !m_transcriptionMark->isHidden();
}

QWidget *MeetingAssistantView::row() const
{
    return m_row;
}

QPoint MeetingAssistantView::glassOrigin() const
{
    return m_row->mapTo(this, m_row->glassRect().topLeft().toPoint());
}

MeetingAssistantView::Area MeetingAssistantView::areaAt(int x)
{
    if (x < 0 || x >= kRowWidth)
        return Area::outside;
    if (x < kLogoAreaEnd)
        return Area::logo;
    if (x < kMenuButtonEnd)
        return Area::menuButton;
    return Area::endControl;
}

void MeetingAssistantView::clickAt(QPoint rowPosition)
{
    switch (areaAt(rowPosition.x() - m_row->contentsRect().left())) {
    case Area::logo:
        if (m_onExpand)
            m_onExpand();
        break;
    case Area::menuButton:
        toggleMenu();
        break;
    case Area::endControl:
        if (m_onEndMeeting)
            m_onEndMeeting();
        break;
    case Area::outside:
        break;
    }
}

void MeetingAssistantView::toggleMenu()
{
    // Unfolding makes room for the menu at once and fades it in; folding fades it out and then
    // gives the room back.
    m_menuShown = !m_menuShown;
    if (m_menuShown) {
        m_menu->refresh();
        m_menu->holdPressesNear(m_pressPosition, m_pressTimestamp);
        setMenuUnfolded(true);
    }
    m_menuReveal->animateTo(m_menuShown ? 1.0 : 0.0);
}

QRegion MeetingAssistantView::pointerAreaBeyondDrawing() const
{
    // A click soon after the one that unfolded the menu (a double click's second) goes where the
    // menu appears, never through it to the window below.
    if (!m_menuShown || m_menuReveal->value() >= 1.0)
        return {};
    return m_menu->glassGeometry().translated(m_menu->pos());
}

void MeetingAssistantView::setMenuUnfolded(bool unfolded)
{
    m_menu->setVisible(unfolded);
    const QSize menu = m_menu->sizeHint();
    m_menuSpace->changeSize(unfolded ? menu.width() : 0, unfolded ? menu.height() - menuOverlap() : 0,
                            QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout()->invalidate();
}

void MeetingAssistantView::showMenuAt(qreal opacity)
{
    // Faded through an effect only while it moves: at rest the menu draws as it is. Without a
    // compositing manager nothing shows translucent: the menu shows whole at once (and takes the
    // pointer at once, where a double click's second click goes).
    if (opacity >= 1.0 || !m_compositor->isActive()) {
        m_menu->setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_menu->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect;
        m_menu->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

int MeetingAssistantView::menuOverlap() const
{
    return m_row->contentsMargins().bottom() + m_menu->glassGeometry().top() - kMenuGap;
}

void MeetingAssistantView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize menu = m_menu->sizeHint();
    m_menu->setGeometry(
        QRect(QPoint((width() - menu.width()) / 2, m_row->geometry().bottom() + 1 - menuOverlap()), menu));
}

bool MeetingAssistantView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        m_pressPosition = mouse->globalPosition();
        m_pressTimestamp = mouse->timestamp();
    }
    return QWidget::eventFilter(watched, event);
}

QString MeetingAssistantView::captionText() const
{
    return m_caption->isHidden() ? QString() : m_caption->findChild<QLabel *>()->text();
}

QString MeetingAssistantView::transcriptionMarkText() const
{
    return m_transcriptionMark->isHidden() ? QString() : m_transcriptionMark->toolTip();
}

void MeetingAssistantView::updateTranscriptionMark()
{
    m_caption->setVisible(m_transcription && m_transcription->isFinishing());
    if (m_transcription && m_transcription->isFinishing()) {
        // With its bound: a quit sends kept speech for a few seconds only.
        const qint64 within = std::chrono::ceil<std::chrono::seconds>(m_transcription->finishingWithin()).count();
        m_caption->findChild<QLabel *>()->setText(within > 0 ? QString::fromUtf8(kFinishingText)
                                                          + QStringLiteral(" · up to %1 s").arg(within)
                                                             : QString::fromUtf8(kFinishingText));
    }
    if (!m_transcription)
        m_transcriptionMark->hide();
    else if (m_transcription->isFinishing())
        m_transcriptionMark->showSaying(QString::fromUtf8(kFinishingText), true);
    else if (m_transcription->hasFailed())
        m_transcriptionMark->showSaying(QString::fromUtf8(kNotConnectedText), false);
    else if (m_transcription->droppedAudioBytes() > 0)
        m_transcriptionMark->showSaying(QString::fromUtf8(kLostAudioText), false);
    else
        m_transcriptionMark->hide();
}

#include "moc_meeting_assistant_view.cpp"
