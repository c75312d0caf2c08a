#pragma once

#include <QJsonObject>
#include <QString>

// The body of the callback requests that exchange the provider's code for tokens.
struct OAuthExchangeRequest
{
    QString code;
    QString codeVerifier;
    QString state;
    QString redirectUri;

    QJsonObject toJson() const;
};
