/*
 * Builds the back control as a PlainButton holding a row of a symbol and a StyledLabel, both in
 * the secondary text colour. The label-only and router constructors delegate to the full one with
 * "chevron.left" and the medium body font. The router form also sends clicks to goBack and keeps
 * the text in step with the router's back label.
 */
#include "ui/back_button.h"

#include "core/app_router.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/styled_label.h"
#include "ui/symbol_label.h"

#include <QHBoxLayout>
#include <QShortcut>

namespace {
// Pixels left empty on every side of the row, so a focus ring around the contents is not clipped.
constexpr int kRingRoom = 4;
}

BackButton::BackButton(const QString &label, QWidget *parent)
    : BackButton(label, QStringLiteral("chevron.left"), Font::bodyMedium(), parent)
{
}

BackButton::BackButton(AppRouter *router, QWidget *parent)
    : BackButton(router->backLabel(), parent)
{
    // The router is dereferenced by the delegating call above, so it must not be null.
    connect(this, &BackButton::clicked, router, &AppRouter::goBack);
    // The label says what a click does now: the trail may grow while the page stays (the same
    // preparation opened again from the reminder).
    connect(router, &AppRouter::backLabelChanged, this, [this, router] { setLabel(router->backLabel()); });
}

BackButton::BackButton(const QString &label, const QString &symbol, const QFont &font, QWidget *parent)
    : PlainButton(parent)
    , m_label(new StyledLabel(label, font))
{
    setObjectName(QStringLiteral("backButton"));
    // The accessible name is kept equal to the visible text, here and in setLabel, so assistive
    // tools announce what is shown.
    setAccessibleName(label);
    m_label->color(Color::textSecondary());
    auto *row = new QHBoxLayout(this);
    // Room for the focus ring around the chevron and the words.
    row->setContentsMargins(kRingRoom, kRingRoom, kRingRoom, kRingRoom);
    row->setSpacing(6);
    row->addWidget(new SymbolLabel(symbol, 14, Color::textSecondary()), 0, Qt::AlignVCenter);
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

void BackButton::takeBackKeys()
{
    // Each key sequence gets its own shortcut parented to the button, so it goes away with the
    // button. The window context lets it fire anywhere in the button's window, and click emits
    // clicked as a press would.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &BackButton::click);
    }
}

#include "moc_back_button.cpp"
