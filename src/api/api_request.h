#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>

#include <memory>
#include <optional>

// A finished request as the request core sends it: the Qt request (address, headers, time-out)
// with its method and its body. GET and DELETE requests have no body. An upload's body may be a
// stream instead, read while it is sent (from its start on every sending) and shared by the
// request's copies.
struct APIRequest
{
    QByteArray method;              // "GET", "POST", "PUT", "DELETE"
    QNetworkRequest request;
    std::optional<QByteArray> body;
    std::shared_ptr<QIODevice> stream; // POST and PUT only, open for reading

    bool hasHeader(const QByteArray &name) const { return request.hasRawHeader(name); }
};
