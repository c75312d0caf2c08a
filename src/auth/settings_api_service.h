#pragma once

#include "api/base_api_service.h"

// The backend client of the account deletions: DELETE "/settings/user" and
// DELETE "/settings/company".
class SettingsAPIService : public BaseAPIService
{
public:
    using BaseAPIService::BaseAPIService;

    // Sends a DELETE for the path; a 2xx reply without a body or with any JSON body is a
    // success. Failures are APIError values.
    QCoro::Task<void> sendDeleteRequest(QString path);

    static SettingsAPIService *shared();
};
