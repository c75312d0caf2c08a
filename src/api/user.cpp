/*
 * Derives display text from the optional name parts, falling back to the e-mail address.
 */
#include "api/user.h"

QString User::fullName() const
{
    if (firstName && lastName)
        return *firstName + QLatin1Char(' ') + *lastName;
    if (firstName)
        return *firstName;
    if (lastName)
        return *lastName;
    return email;
}

QString User::displayName() const
{
    const QString name = fullName();
    // A lone present-but-empty name part makes fullName "", so the e-mail is shown.
    return name.isEmpty() ? email : name;
}
