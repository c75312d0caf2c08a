/*
 * Keeps, for each object, a list of named colour callbacks held by a hidden ThemeBindings child,
 * found or made on the first bind. Each callback runs once when it is bound and again on every
 * colorSchemeChanged from Appearance::shared(). The ThemeBinding helpers build such callbacks to
 * set a palette role, fill a style sheet with token colours, or draw a button icon.
 */
#include "ui/theme_binding.h"

#include "ui/appearance.h"
#include "ui/symbol_icon.h"

#include <QAbstractButton>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

// The bindings of one object, kept as its child so they end with it.
class ThemeBindings : public QObject
{
    Q_OBJECT

public:
    // Being the owner's child, it is destroyed with the owner, and its connection to Appearance
    // ends then.
    explicit ThemeBindings(QObject *owner)
        : QObject(owner)
    {
        connect(Appearance::shared(), &Appearance::colorSchemeChanged, this, &ThemeBindings::applyAll);
    }

    static ThemeBindings *of(QObject *owner)
    {
        // Searches direct children only, so a child widget's own bindings are never taken for its
        // parent's.
        if (auto *bindings = owner->findChild<ThemeBindings *>(QString(), Qt::FindDirectChildrenOnly))
            return bindings;
        return new ThemeBindings(owner);
    }

    void set(const QString &name, ThemeBinding::Apply apply)
    {
        // The new callback runs at once against the current scheme, before it is stored.
        apply(Appearance::shared()->colorScheme());
        for (auto &[boundName, boundApply] : m_bindings) {
            // A name bound again is replaced in place, so it keeps its first position in the
            // order.
            if (boundName == name) {
                boundApply = std::move(apply);
                return;
            }
        }
        m_bindings.emplace_back(name, std::move(apply));
    }

private:
    void applyAll()
    {
        const ColorScheme scheme = Appearance::shared()->colorScheme();
        for (const auto &binding : m_bindings)
            binding.second(scheme);
    }

    // Applied in the order first bound.
    std::vector<std::pair<QString, ThemeBinding::Apply>> m_bindings;
};

} // namespace

namespace ThemeBinding {

void bind(QObject *object, const QString &name, Apply apply)
{
    ThemeBindings::of(object)->set(name, std::move(apply));
}

void bindPalette(QWidget *widget, QPalette::ColorRole role, const DynamicColor &token)
{
    // Each role is bound under its own name ("palette:" plus the role's number). Binding several
    // roles keeps all of them, and binding one role again replaces it. The callback reads the
    // widget's current palette each time, so other roles set since then are kept.
    bind(widget, QStringLiteral("palette:") + QString::number(int(role)), [widget, role, token](ColorScheme scheme) {
        QPalette palette = widget->palette();
        palette.setColor(role, token.resolve(scheme));
        widget->setPalette(palette);
    });
}

void bindPalette(QWidget *widget, std::initializer_list<QPalette::ColorRole> roles, const DynamicColor &token)
{
    for (const QPalette::ColorRole role : roles)
        bindPalette(widget, role, token);
}

void bindStyleSheet(QWidget *widget, const QString &styleSheet, const QList<DynamicColor> &tokens)
{
    bind(widget, QStringLiteral("styleSheet"), [widget, styleSheet, tokens](ColorScheme scheme) {
        QString resolved = styleSheet;
        // Each arg replaces the lowest-numbered placeholder still in the string, so the tokens
        // fill the placeholders in list order. Example: in "a: %3; b: %4" with tokens {x, y}, x
        // fills %3 and y fills %4, each as #AARRGGBB.
        for (const DynamicColor &token : tokens)
            resolved = resolved.arg(token.resolve(scheme).name(QColor::HexArgb));
        widget->setStyleSheet(resolved);
    });
}

void bindIcon(QAbstractButton *button, const QString &symbolName, int pixelSize, const DynamicColor &token)
{
    // Bound under the name "icon", so a later bindIcon on the same button replaces this one.
    bind(button, QStringLiteral("icon"), [button, symbolName, pixelSize, token](ColorScheme scheme) {
        button->setIcon(SymbolIcon::icon(symbolName, pixelSize, token.resolve(scheme)));
    });
}

} // namespace ThemeBinding

#include "theme_binding.moc"
