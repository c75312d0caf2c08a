#pragma once

// Light or dark: the two looks every colour token has a value for.
enum class ColorScheme { light, dark };
