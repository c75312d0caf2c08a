/*
 * Caps outside text for logs and error echoes without splitting a surrogate pair.
 */
#include "wire/bounded_text.h"

QString BoundedText::cut(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    qsizetype length = maxLength;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}
