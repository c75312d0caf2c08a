#include "auth/settings_api_service.h"

#include "core/shared_instance.h"

namespace {
// A reply without fields: any JSON body is accepted and its content ignored.
struct EmptyResponse : EmptyAPIResponseRepresentable
{
    static EmptyResponse fromJson(const JsonReader &) { return {}; }
};
} // namespace

QCoro::Task<void> SettingsAPIService::sendDeleteRequest(QString path)
{
    co_await deleteResource<EmptyResponse>(std::move(path));
}

SettingsAPIService *SettingsAPIService::shared()
{
    return &SharedInstance<SettingsAPIService>::get();
}
