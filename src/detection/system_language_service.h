#pragma once

#include <QString>

// The language of the app's locale, asked afresh at every call.
class SystemLanguageService
{
public:
    // The language code of the default locale ("en", "de", ...); "en" when it names no language.
    static QString currentLanguageCode();
};
