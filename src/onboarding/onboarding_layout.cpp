#include "onboarding/onboarding_layout.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

OnboardingLayout::OnboardingLayout(QWidget *content, QWidget *parent)
    : ScrollArea(parent)
{
    ThemeBinding::bindPalette(viewport(), QPalette::Window, Color::appBackground());
    viewport()->setAutoFillBackground(true);
    // Tab goes from control to control (each scrolled into view); the scrolling frame itself is
    // no stop, as it would show no focus.
    setFocusPolicy(Qt::NoFocus);

    // The column takes the width offered up to its maximum; the stretches on both sides take
    // the rest, so it stays centred. Content shorter than the window sits at the top.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 32, 24, 32);
    auto *row = new QHBoxLayout;
    content->setMaximumWidth(kMaximumContentWidth);
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
    column->addLayout(row);
    column->addStretch(1);
    setContent(page);
}

#include "moc_onboarding_layout.cpp"
