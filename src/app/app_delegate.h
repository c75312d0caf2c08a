#pragma once

#include <QObject>
#include <QStringList>

class OAuthService;

// Receives the addresses the desktop asks Verbalo to open (the sign-in callback of the
// "verbalo" and "verbalo-dev" URL schemes) and hands callbacks to the browser sign-in.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // The service is not owned and must outlive the delegate.
    explicit AppDelegate(OAuthService &oauth, QObject *parent = nullptr);

    // Only the first address of a delivery is handled; an empty list (a later start without an
    // address) only brings the app to the front.
    void openUrls(const QStringList &urls);
    // A callback (scheme "verbalo" or "verbalo-dev", host "oauth", both compared exactly as
    // written) brings the app to the front and goes to the sign-in; anything else is ignored.
    void handleIncomingURL(const QString &url);

Q_SIGNALS:
    // The app should come to the front, even when another application is active.
    void activationRequested();

private:
    OAuthService &m_oauth;
};
