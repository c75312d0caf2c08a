#include "auth/settings_destructive_action.h"

QString settingsDestructiveActionId(SettingsDestructiveAction action)
{
    // Every value other than deleteUser maps to "delete_company".
    return action == SettingsDestructiveAction::deleteUser ? QStringLiteral("delete_user") : QStringLiteral("delete_company");
}
