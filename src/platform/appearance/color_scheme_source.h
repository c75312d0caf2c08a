#pragma once

#include "platform/appearance/color_scheme.h"

#include <QObject>

#include <optional>

// Where the desktop's preferred colour scheme comes from. Absent means the desktop states
// no preference (or cannot be asked).
class ColorSchemeSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::optional<ColorScheme> colorScheme() const = 0;

Q_SIGNALS:
    void colorSchemeChanged();
};
