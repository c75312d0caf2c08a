#pragma once

#include "detection/calendar_event_monitor.h"
#include "session/meeting_session_manager.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/session_doubles.h"

#include <QSettings>
#include <QTemporaryDir>

// What the live-meeting tests build on: a fake clock and timers, the fake tracking API, the calendar
// monitor, and the session manager keeping its live meeting in a settings file of its own and
// each meeting's transcript journal in a folder of its own.
struct SessionStack
{
    FakeClock clock;
    FakeTimerSource timers;
    FakeMeetingTrackingAPI api;
    CalendarEventMonitor calendar;
    QTemporaryDir directory;
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    QString keepRoot = directory.filePath(QStringLiteral("audio_keep"));
    MeetingSessionManager sessions{api, calendar, settings, clock, timers, keepRoot};
};
