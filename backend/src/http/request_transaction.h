#pragma once

#include "storage/database.h"
#include "wire/http_error.h"

#include <QHttpServerResponse>

#include <exception>

// Makes the reply to a request inside one transaction of a database connection. An HttpError
// thrown is the reply, and what was written before it stays (a spent one-time code, say); any
// other exception undoes the whole request and is answered 500, its message printed (507 when
// the disk had no room for what it wrote).
namespace RequestTransaction {

// The 500 reply to an unexpected failure, printed as one line on standard error.
QHttpServerResponse failed(const std::exception &error);

template<typename Make>
auto reply(const Database &database, Make make) -> decltype(make())
{
    using Result = decltype(make());
    try {
        Database::Transaction transaction(database);
        try {
            Result result = make();
            transaction.commit();
            return result;
        } catch (const HttpError &error) {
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
