#include "onboarding/onboarding_parts.h"

#include "ui/color.h"
#include "ui/styled_label.h"
#include "ui/surface.h"
#include "ui/symbol_label.h"
#include "ui/theme_binding.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace OnboardingParts {

QWidget *iconTile(const QString &symbolName, int symbolSize, int tileSize, qreal radius, const DynamicColor &color)
{
    auto *tile = new Surface(color.withOpacity(0.1), radius);
    tile->setFixedSize(tileSize, tileSize);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SymbolLabel(symbolName, symbolSize, color), 0, Qt::AlignCenter);
    return tile;
}

QPushButton *abortButton()
{
    auto *button = new QPushButton(QStringLiteral("Abort"));
    button->setObjectName(QStringLiteral("abortButton"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    ThemeBinding::bindStyleSheet(
        button, QStringLiteral("QPushButton { border: none; padding: 16px 0 0 0; font-size: 14px; font-weight: 500; color: %1; }"),
        {Color::textSecondary()});
    return button;
}

QLabel *errorLabel(const QString &objectName)
{
    auto *label = new StyledLabel(QString(), 14, QFont::Medium);
    label->color(Color::danger().withOpacity(0.9))->centred()->wrapped();
    label->setObjectName(objectName);
    label->hide();
    return label;
}

void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace OnboardingParts
