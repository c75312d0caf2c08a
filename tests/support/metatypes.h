#pragma once

#include "auth/authentication_state.h"
#include "platform/appearance/color_scheme.h"

#include <QMetaType>

// The types that several tests put in data columns.
Q_DECLARE_METATYPE(AuthenticationState)
Q_DECLARE_METATYPE(ColorScheme)
