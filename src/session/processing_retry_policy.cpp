/*
 * Decides whether a failed processing request may pass. It first asks whether the failure is an
 * APIError at all, then looks at its kind and, for client errors, the status code.
 */
#include "session/processing_retry_policy.h"

#include "api/api_error.h"

bool ProcessingRetryPolicy::keepsMeetingAfter(const Error &failure)
{
    const auto *apiError = dynamic_cast<const APIError *>(&failure);
    // Not an answer of the backend (such as no signed-in user): asking again later may work.
    if (!apiError)
        return true;
    switch (apiError->kind()) {
    case APIError::Kind::networkError:
    case APIError::Kind::unauthorized:
    case APIError::Kind::serverError:
        return true;
    case APIError::Kind::clientError:
        // Only 408 and 429 count among client errors, so a 404 or 422 returns false and the
        // meeting is not kept.
        return apiError->statusCode() == 408 || apiError->statusCode() == 429;
    case APIError::Kind::invalidURL:
    case APIError::Kind::encodingError:
    case APIError::Kind::decodingError:
    case APIError::Kind::validationError:
    case APIError::Kind::unexpectedStatusCode:
    case APIError::Kind::invalidResponse:
    case APIError::Kind::forbidden:
        // Each of these kinds falls through to false below.
        break;
    }
    return false;
}
