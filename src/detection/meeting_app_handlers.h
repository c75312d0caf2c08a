#pragma once

#include "detection/meeting_app_handler.h"

// The five handlers. Title rules compare the lower-cased title (full Unicode lower-casing) by
// plain substring tests, except the Teams desktop rule, which reads the title as it is.

// "meet –" (en dash) or "meet -" (hyphen-minus).
class GoogleMeetHandler final : public MeetingAppHandler
{
public:
    QString displayName() const override { return QStringLiteral("Google Meet"); }
    MeetingPlatform platform() const override { return MeetingPlatform::googleMeet; }
    bool isBrowserBased() const override { return true; }
    bool matchesWindowTitle(const QString &title) const override;
};

// "microsoft teams meeting |" or the Teams web application's host name.
class TeamsBrowserHandler final : public MeetingAppHandler
{
public:
    static constexpr auto kWebHost = u"teams.microsoft.com";

    QString displayName() const override { return QStringLiteral("Microsoft Teams (Browser)"); }
    MeetingPlatform platform() const override { return MeetingPlatform::microsoftTeams; }
    bool isBrowserBased() const override { return true; }
    bool matchesWindowTitle(const QString &title) const override;
};

// "<name> | Microsoft Teams" where the name is a meeting, not one of the application's own
// views; on English systems only.
class TeamsDesktopHandler final : public MeetingAppHandler
{
public:
    QString displayName() const override { return QStringLiteral("Microsoft Teams"); }
    MeetingPlatform platform() const override { return MeetingPlatform::microsoftTeams; }
    bool matchesWindowTitle(const QString &title) const override;
};

// Zoom's meeting, webinar and sharing windows; never "<someone>'s Zoom Meeting".
class ZoomDesktopHandler final : public MeetingAppHandler
{
public:
    QString displayName() const override { return QStringLiteral("Zoom"); }
    MeetingPlatform platform() const override { return MeetingPlatform::zoom; }
    bool matchesWindowTitle(const QString &title) const override;
};

// Zoom's web client: meeting or webinar titles, or Zoom's web domain.
class ZoomBrowserHandler final : public MeetingAppHandler
{
public:
    static constexpr auto kWebDomain = u"zoom.us";

    QString displayName() const override { return QStringLiteral("Zoom (Browser)"); }
    MeetingPlatform platform() const override { return MeetingPlatform::zoom; }
    bool isBrowserBased() const override { return true; }
    bool matchesWindowTitle(const QString &title) const override;
};
