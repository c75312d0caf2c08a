/*
 * Lays a page out as a column without margins. The top row is padded and holds the back button,
 * pushed left by a stretch; below it the centre block sits between two equal stretches, which
 * split the leftover height so the block sits midway. centreBlock builds such a block and hands
 * its layout back through the reference.
 */
#include "ui/state_page.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

StatePage::StatePage(QWidget *backButton, QWidget *centreBlock, QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    ThemeBinding::bindPalette(this, QPalette::Window, Color::appBackground());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 24, 24, 24);
    top->addWidget(backButton);
    top->addStretch();
    column->addLayout(top);
    column->addStretch();
    column->addWidget(centreBlock);
    column->addStretch();
}

QWidget *StatePage::centreBlock(int spacing, QVBoxLayout *&column)
{
    auto *block = new QWidget;
    column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return block;
}

#include "moc_state_page.cpp"
