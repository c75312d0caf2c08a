/*
 * Counts the shareable displays through the permissions backend. A ShareableContentError is
 * printed with its code and domain and becomes false; any other exception is not caught here.
 */
#include "audio/permission_manager.h"

#include "app/diagnostics.h"
#include "platform/permissions/capture_permissions.h"

QCoro::Task<bool> PermissionManager::checkScreenCapturePermission()
{
    try {
        co_return co_await m_permissions.shareableDisplayCount() > 0;
    } catch (const ShareableContentError &error) {
        Diagnostics::print(QStringLiteral("Screen capture permission check failed: ") + error.description());
        Diagnostics::print(QStringLiteral("Error code: %1, domain: %2").arg(error.code()).arg(error.domain()));
    }
    co_return false;
}
