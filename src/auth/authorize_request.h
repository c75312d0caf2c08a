#pragma once

#include <QJsonObject>
#include <QString>

// The body of the login-address requests.
struct AuthorizeRequest
{
    QString redirectUri;
    QString codeVerifier;

    QJsonObject toJson() const;
};
