/*
 * Reports the default locale's language as a code, mapping the C locale and the any-language value
 * to "en".
 */
#include "detection/system_language_service.h"

#include <QLocale>

QString SystemLanguageService::currentLanguageCode()
{
    const QLocale locale;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    return QLocale::languageToCode(locale.language());
}
