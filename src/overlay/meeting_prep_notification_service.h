#pragma once

#include <QObject>

// The meeting-preparation reminder: while monitoring, it looks at the upcoming meetings
// once a minute and offers their preparation. The checks join it with the overlay.
class MeetingPrepNotificationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    explicit MeetingPrepNotificationService(QObject *parent = nullptr);

    bool isMonitoring() const { return m_isMonitoring; }

    void startMonitoring();
    void stopMonitoring();

    // The registered reminder.
    static MeetingPrepNotificationService *shared();

Q_SIGNALS:
    void isMonitoringChanged(bool monitoring);

private:
    void setMonitoring(bool monitoring);

    bool m_isMonitoring = false;
};
