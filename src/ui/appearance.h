#pragma once

#include "platform/appearance/color_scheme.h"

#include <QObject>

#include <optional>

class ColorSchemeSource;

// Decides whether the app draws light or dark, and tells everything when that changes.
// In order: a forced scheme (VERBALO_COLOR_SCHEME=dark|light), the desktop's stated preference,
// and otherwise the lightness of the application palette's window colour. After a change every
// window is painted again; widgets re-apply their colour tokens through theme_binding.h, and
// tooltips take the scheme's stock palette.
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY colorSchemeChanged)

public:
    // The source is not owned and must outlive the appearance.
    explicit Appearance(ColorSchemeSource &source, std::optional<ColorScheme> forced = std::nullopt,
                        QObject *parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    bool isDark() const { return m_colorScheme == ColorScheme::dark; }

    // A forced scheme wins over the desktop; absent hands the decision back to it.
    void setForcedScheme(std::optional<ColorScheme> forced);

    // "dark" or "light", any letter case; anything else forces nothing.
    static std::optional<ColorScheme> parseForcedScheme(const QString &text);

    // The app's appearance, registered by the composition root (the desktop portal's preference
    // and VERBALO_COLOR_SCHEME in the app).
    static Appearance *shared();

Q_SIGNALS:
    void colorSchemeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    ColorScheme decide() const;

    ColorSchemeSource &m_source;
    std::optional<ColorScheme> m_forced;
    ColorScheme m_colorScheme = ColorScheme::light;
};
