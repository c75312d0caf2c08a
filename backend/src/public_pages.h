#pragma once

#include <QHttpServerResponse>

class Router;

// What stands in for the product web site and the public picture folder: plain legal pages
// ("/legal/terms-of-service", "/legal/privacy-policy") and the tutorial's pictures
// ("/tutorial/<name>.png", a fixed set made from the app's own screens). No sign-in needed.
class PublicPages
{
public:
    static const QStringList &tutorialPictureNames();

    static void addRoutes(Router &router);

private:
    static QHttpServerResponse legalPage(const QString &title, const QString &body);
    static QHttpServerResponse tutorialPicture(const QString &name);
};
