#include "ui/navigation_stack.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

NavigationStack::NavigationStack(QWidget *root, QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    m_stack->addWidget(root);
}

void NavigationStack::push(QWidget *page)
{
    auto *frame = new QWidget(this);
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *back = new QPushButton(QStringLiteral("‹ Back"), frame);
    back->setFlat(true);
    back->setCursor(Qt::PointingHandCursor);
    back->setObjectName(QStringLiteral("navigationBack"));
    connect(back, &QPushButton::clicked, this, &NavigationStack::pop);
    column->addWidget(back, 0, Qt::AlignLeft);
    column->addWidget(page, 1);
    m_stack->addWidget(frame);
    m_stack->setCurrentWidget(frame);
}

void NavigationStack::pop()
{
    if (m_stack->count() <= 1)
        return;
    QWidget *leaving = m_stack->widget(m_stack->count() - 1);
    m_stack->removeWidget(leaving);
    m_stack->setCurrentIndex(m_stack->count() - 1);
    leaving->deleteLater();
}

int NavigationStack::depth() const
{
    return m_stack->count();
}

QWidget *NavigationStack::top() const
{
    return m_stack->currentWidget();
}

#include "moc_navigation_stack.cpp"
