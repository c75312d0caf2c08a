/*
 * Turns a thrown exception into a logged 500 reply, and tells whether a reply refuses its request,
 * meaning its status is 400 or higher.
 */
#include "http/request_transaction.h"

#include "wire/bounded_text.h"

#include <cstdio>

QHttpServerResponse RequestTransaction::failed(const std::exception &error)
{
    // The exception text goes only to stderr, cut to the log length; the client gets a generic
    // message.
    std::fprintf(stderr, "Request failed: %s\n",
                 qPrintable(BoundedText::cut(QString::fromUtf8(error.what()), BoundedText::kLogLength)));
    return HttpError(HttpError::StatusCode::InternalServerError, QStringLiteral("Internal Server Error"),
                     QStringLiteral("internal_error"))
        .response();
}

bool RequestTransaction::refuses(const QHttpServerResponse &response)
{
    return int(response.statusCode()) >= 400;
}

bool RequestTransaction::refuses(const std::optional<QHttpServerResponse> &response)
{
    // An empty optional, as from a short reading that gave up, does not count as a refusal.
    return response && refuses(*response);
}

bool RequestTransaction::refuses(const Reply &reply)
{
    const QHttpServerResponse *response = reply.response();
    // A reply that is a reading or comes later has no response yet, so it does not count as a
    // refusal.
    return response && refuses(*response);
}
