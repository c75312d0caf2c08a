#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <optional>

// A finished request as the request core sends it: the Qt request (address, headers, time-out)
// with its method and its body. GET and DELETE requests have no body.
struct APIRequest
{
    QByteArray method;              // "GET", "POST", "PUT", "DELETE"
    QNetworkRequest request;
    std::optional<QByteArray> body;

    bool hasHeader(const QByteArray &name) const { return request.hasRawHeader(name); }
};
