/*
 * Draws an "OR" label in an outlined pill between two one-pixel rules; both rules get stretch 1
 * and the pill none, so the rules share the width left beside the pill equally and keep it
 * centred.
 */
#include "onboarding/or_divider.h"

#include "ui/color.h"
#include "ui/styled_label.h"
#include "ui/surface.h"

#include <QHBoxLayout>

namespace {
QWidget *line()
{
    auto *rule = new Surface(Color::borderTertiary(), 0);
    rule->setFixedHeight(1);
    return rule;
}
} // namespace

OrDivider::OrDivider(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(line(), 1);
    auto *pill = (new Surface(Color::secondaryBackground(), 11))->withOutline(Color::borderSecondary(), 1);
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(12, 4, 12, 4);
    pillLayout->addWidget((new StyledLabel(QStringLiteral("OR"), 12, QFont::Bold))->color(Color::textSecondary()));
    row->addWidget(pill);
    row->addWidget(line(), 1);
}
