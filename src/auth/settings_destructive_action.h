#pragma once

#include <QString>

// The two destructive actions of the account settings.
enum class SettingsDestructiveAction { deleteUser, deleteCompany };

// "delete_user" or "delete_company".
QString settingsDestructiveActionId(SettingsDestructiveAction action);
