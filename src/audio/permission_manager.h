#pragma once

#include <QCoro/QCoroTask>

class CapturePermissions;

// The screen-recording test: allowed when the app can see at least one screen.
class PermissionManager
{
public:
    explicit PermissionManager(CapturePermissions &permissions)
        : m_permissions(permissions)
    {
    }

    // Never fails: a failed look at the screens is printed and counts as not allowed.
    QCoro::Task<bool> checkScreenCapturePermission();

private:
    CapturePermissions &m_permissions;
};
