#include "ui/back_button.h"

#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>

namespace {
constexpr int kRingRoom = 4;
}

BackButton::BackButton(const QString &label, QWidget *parent)
    : PlainButton(parent)
    , m_label(new StyledLabel(label, Font::bodyMedium()))
{
    setObjectName(QStringLiteral("backButton"));
    setAccessibleName(label);
    m_label->color(Color::textSecondary());
    auto *row = new QHBoxLayout(this);
    // Room for the focus ring around the chevron and the words.
    row->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.left"), 14, Color::textSecondary()), 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

QString BackButton::label() const
{
    return m_label->text();
}

void BackButton::setLabel(const QString &label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

#include "moc_back_button.cpp"
