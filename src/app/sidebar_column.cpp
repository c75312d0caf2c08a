/*
 * Keeps the sidebar's visibility and a width clamped to the allowed range, and builds splits that
 * follow both. Each split listens to the two change signals and applies the current state to its
 * sidebar and edge. A SidebarEdge changes the width through setWidth while the user drags it, and
 * every split built from this column follows the change.
 */
#include "app/sidebar_column.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWidget>
#include <QtGlobal>

namespace {

constexpr int kEdgeWidth = 4;

// The sidebar's trailing edge: dragging it sets the column's width.
class SidebarEdge : public QWidget
{
public:
    explicit SidebarEdge(SidebarColumn &column)
        : m_column(column)
    {
        setObjectName(QStringLiteral("sidebarEdge"));
        setFixedWidth(kEdgeWidth);
        setCursor(Qt::SplitHCursor);
    }

protected:
    // Only a left press starts a drag; it records where the pointer and the width started, so each
    // move sets the width from the whole offset rather than adding up small steps.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global coordinates are used because the edge itself moves as the width changes, so
        // positions local to it would shift under the pointer.
        m_pressX = event->globalPosition().x();
        m_pressWidth = m_column.width();
    }

    // For example, with a press at width 240 and a drag of 100 pixels right, the width asked for
    // is 340, which setWidth holds to 300.
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_column.setWidth(m_pressWidth + qRound(event->globalPosition().x() - m_pressX));
    }

private:
    SidebarColumn &m_column;
    qreal m_pressX = 0;
    int m_pressWidth = 0;
};

} // namespace

void SidebarColumn::setVisibility(Visibility visibility)
{
    if (m_visibility == visibility)
        return;
    m_visibility = visibility;
    Q_EMIT visibilityChanged();
}

void SidebarColumn::toggle()
{
    // Any state other than all becomes all, and all becomes detailOnly.
    setVisibility(m_visibility == Visibility::all ? Visibility::detailOnly : Visibility::all);
}

void SidebarColumn::setWidth(int width)
{
    // Clamping comes before the comparison, so a drag past a bound emits no signal once the width
    // already sits there.
    width = qBound(kMinimumWidth, width, kMaximumWidth);
    if (m_width == width)
        return;
    m_width = width;
    Q_EMIT widthChanged();
}

QWidget *SidebarColumn::split(QWidget *sidebar, QWidget *detail, QWidget *parent)
{
    auto *split = new QWidget(parent);
    split->setObjectName(QStringLiteral("sidebarSplit"));
    auto *columns = new QHBoxLayout(split);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto *edge = new SidebarEdge(*this);
    columns->addWidget(sidebar);
    columns->addWidget(edge);
    columns->addWidget(detail, 1);
    // The sidebar keeps its fixed width while hidden, so it shows again at the same width; the
    // split is the connections' context, so they end when it is deleted.
    const auto follow = [this, sidebar, edge] {
        const bool shown = m_visibility == Visibility::all;
        sidebar->setFixedWidth(m_width);
        sidebar->setVisible(shown);
        edge->setVisible(shown);
    };
    connect(this, &SidebarColumn::visibilityChanged, split, follow);
    connect(this, &SidebarColumn::widthChanged, split, follow);
    // Run once now, so a new split starts in the column's current state.
    follow();
    return split;
}

#include "moc_sidebar_column.cpp"
