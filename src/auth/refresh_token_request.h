#pragma once

#include <QJsonObject>
#include <QString>

// The body of the refresh request.
struct RefreshTokenRequest
{
    QString refreshToken;

    QJsonObject toJson() const;
};
