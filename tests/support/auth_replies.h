#pragma once

#include <QByteArray>
#include <QString>

// Backend replies of the sign-in endpoints, as the tests need them.
namespace AuthReplies {

inline QByteArray user()
{
    return R"({"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","email":"ana@example.com","role":"company_user",)"
           R"("first_name":"Ana","last_name":"Silva"})";
}

// A sign-in or refresh reply; `extra` adds keys (",\"expires_in\":3600").
inline QByteArray authentication(const QString &accessToken, const QString &extra = QString())
{
    return R"({"access_token":")" + accessToken.toUtf8() + R"(","token_type":"Bearer","is_new_user":false,"user":)"
           + user() + extra.toUtf8() + "}";
}

inline QByteArray verification()
{
    return R"({"user":)" + user() + "}";
}

inline QByteArray authorization(const QString &url, const QString &state, qint64 expiresAt)
{
    return R"({"authorization_url":")" + url.toUtf8() + R"(","state":")" + state.toUtf8()
           + R"(","expires_at":)" + QByteArray::number(expiresAt) + "}";
}

} // namespace AuthReplies
