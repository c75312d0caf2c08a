/*
 * Draws the accent button through a sibling Face widget. The button paints nothing itself; it
 * keeps the clicks, the focus ring and the centred spinner. The Face ignores the mouse, sits under
 * the button in the same parent, and is larger by outset() on every side. It paints the shadow,
 * the rounded fill and the title at the current scale. event() and resizeEvent() keep the face's
 * parent, geometry, visibility and stacking in step with the button. setFormState sets the enabled
 * state, text and spinner, while enter and leave events animate m_growth, and each step of
 * m_growth repaints the face.
 */
#include "onboarding/company_creation_button.h"

#include "ui/animated_value.h"
#include "ui/busy_indicator.h"
#include "ui/color.h"
#include "ui/drop_shadow.h"
#include "ui/focus_hold.h"
#include "ui/focus_ring.h"
#include "ui/motion.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// One radius serves the fill, the shadow and the focus ring.
constexpr qreal kCornerRadius = 8;

DropShadow accentShadow()
{
    QColor color = Color::accentPrimary().current();
    color.setAlphaF(0.3f);
    return DropShadow(color, 4, QPointF(0, 2));
}

// Room around the button for its shadow and its growth.
QMargins outset()
{
    // Uses the shadow's widest reach on any side, rounded up, plus 4, on all four sides. For
    // example, a reach of at most 5.5 gives ceil(5.5) + 4 = 10 pixels on each side.
    const QMarginsF reach = accentShadow().reach();
    const int side = int(std::ceil(std::max({reach.left(), reach.top(), reach.right(), reach.bottom()}))) + 4;
    return QMargins(side, side, side, side);
}

} // namespace

// What a user sees of the button: its shadow, its fill and its title, drawn at the button's scale
// in a rectangle larger than the button by outset(), under it.
class CompanyCreationButton::Face final : public QWidget
{
public:
    explicit Face(CompanyCreationButton *button)
        : m_button(button)
    {
        setObjectName(QStringLiteral("companyCreationButtonFace"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // base is the button's own rectangle, since the face is outset larger than the button on
        // each side.
        const QRectF base = QRectF(rect()).marginsRemoved(QMarginsF(outset()));
        const qreal scale = m_button->scale();
        const QPointF centre = base.center();
        // shape is base scaled about its centre. For example, a 200×40 base at 1.01 becomes
        // 202×40.4, one pixel wider on each side.
        const QRectF shape(centre.x() - base.width() * scale / 2, centre.y() - base.height() * scale / 2,
                           base.width() * scale, base.height() * scale);
        if (m_button->hasAccentShadow() && m_button->isFormValid())
            accentShadow().paint(painter, shape, kCornerRadius);
        QPainterPath path;
        path.addRoundedRect(shape, kCornerRadius, kCornerRadius);
        // An invalid form draws the fill at half opacity, whether or not the button is loading.
        painter.fillPath(path, Color::accentPrimary().withOpacity(m_button->isFormValid() ? 1.0 : 0.5).current());
        const QString text = m_button->text();
        // While loading, setFormState clears the text, so only the fill is drawn and the spinner
        // on the button shows above it.
        if (text.isEmpty())
            return;
        QFont font = m_button->font();
        font.setPixelSize(m_button->m_pixelSize);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Scaling the painter about the same centre makes the title grow together with the fill.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.drawText(base, Qt::AlignCenter, text);
    }

private:
    CompanyCreationButton *m_button;
};

CompanyCreationButton::CompanyCreationButton(const QString &title, int height, int pixelSize, QWidget *parent)
    : QPushButton(title, parent)
    , m_title(title)
    , m_pixelSize(pixelSize)
    , m_spinner(new BusyIndicator(20, this))
    , m_face(new Face(this))
    , m_growth(new AnimatedValue(
          1.0, std::chrono::milliseconds(kHoverMilliseconds), Motion::easeInOut(), [this](qreal) { m_face->update(); },
          this))
{
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_growth->setObjectName(QStringLiteral("hoverGrowth"));
    FocusRing::attach(this, kCornerRadius);
    m_spinner->setColor(DynamicColor::fixed(Qt::white));
    m_spinner->hide();
    // Starts invalid and not loading, so the button is disabled, faded and titled.
    setFormState(false, false);
}

CompanyCreationButton *CompanyCreationButton::withAccentShadow()
{
    m_accentShadow = true;
    m_face->update();
    return this;
}

CompanyCreationButton *CompanyCreationButton::withHoverGrowth()
{
    m_hoverGrowth = true;
    return this;
}

qreal CompanyCreationButton::targetScale() const
{
    // The button grows only when the option is on, the pointer is over it and the form is valid;
    // anything else returns to 1.0.
    return m_hoverGrowth && m_hovered && m_formValid ? kHoverScale : 1.0;
}

qreal CompanyCreationButton::scale() const
{
    return m_growth->value();
}

void CompanyCreationButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_growth->animateTo(targetScale());
}

void CompanyCreationButton::setFormState(bool formValid, bool loading)
{
    // A click disables the button that has the focus: the card keeps it, not the next control.
    FocusHold::setEnabled(this, formValid && !loading);
    // Validity is compared before it is stored, so an unchanged validity leaves any hover
    // animation running.
    const bool validityChanged = formValid != m_formValid;
    m_formValid = formValid;
    if (validityChanged) {
        // Only the pointer's coming and going is animated; the form's validity shows at once.
        m_growth->jumpTo(targetScale());
    }
    // The title is kept in m_title, so clearing the text while loading can always be undone.
    setText(loading ? QString() : m_title);
    m_spinner->setVisible(loading);
    m_face->update();
}

bool CompanyCreationButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The face follows the button into its new parent so that it stays a sibling it can be
        // stacked under.
        m_face->setParent(parentWidget());
        followGeometry();
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        followGeometry();
        break;
    default:
        break;
    }
    return QPushButton::event(event);
}

// Without a parent the face has nowhere to sit beside the button. The face copies the button's
// visibility within the parent and is stacked under it, so the button stays on top for the clicks.
void CompanyCreationButton::followGeometry()
{
    if (!parentWidget())
        return;
    m_face->setGeometry(geometry().marginsAdded(outset()));
    m_face->setVisible(isVisibleTo(parentWidget()));
    m_face->stackUnder(this);
}

void CompanyCreationButton::paintEvent(QPaintEvent *)
{
    // The face draws the button; the button itself draws nothing of its own.
}

void CompanyCreationButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Centres the spinner, with integer division rounding down: for example, a 20-pixel spinner in
    // a 45-pixel-high button sits at y = 12.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    followGeometry();
}

void CompanyCreationButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    setHovered(true);
}

void CompanyCreationButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    setHovered(false);
}

#include "moc_company_creation_button.cpp"
