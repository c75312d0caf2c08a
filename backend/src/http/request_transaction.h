#pragma once

#include "http/reply.h"
#include "storage/database.h"
#include "wire/http_error.h"

#include <QHttpServerResponse>

#include <exception>

// Makes the reply to a request inside one transaction of a database connection. An HttpError
// thrown is the reply; like an error reply returned, it undoes what the request wrote unless it
// keeps it (HttpError::keepingWrites(), a spent one-time code, say). Any other exception undoes
// the request too and is answered 500, its message printed (507 when the disk had no room for
// what it wrote).
namespace RequestTransaction {

// The 500 reply to an unexpected failure, printed as one line on standard error.
QHttpServerResponse failed(const std::exception &error);

// Whether a reply made at once refuses its request (status 400 or above).
bool refuses(const QHttpServerResponse &response);
bool refuses(const Reply &reply);
// A reading that gave up (none) refuses nothing.
bool refuses(const std::optional<QHttpServerResponse> &response);

template<typename Make>
auto reply(const Database &database, Make make) -> decltype(make())
{
    using Result = decltype(make());
    try {
        Database::Transaction transaction(database);
        try {
            Result result = make();
            if (!refuses(result))
                transaction.commit();
            return result;
        } catch (const HttpError &error) {
            if (error.keepsWrites())
                transaction.commit();
            return Result(error.response());
        }
    } catch (const Database::StorageFull &) {
        return Result(HttpError::insufficientStorage().response());
    } catch (const std::exception &error) {
        return Result(failed(error));
    }
}

} // namespace RequestTransaction
