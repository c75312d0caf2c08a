#pragma once

#include <QHttpServerResponse>

class Router;

// What stands in for the product web site, its help centre and the public picture folder: plain
// legal pages ("/legal/terms-of-service", "/legal/privacy-policy"), the help page ("/help") and
// the tutorial's pictures
// ("/tutorial/<scheme>/<name>.png", one fixed set drawn for the light and one for the dark
// colour scheme). No sign-in needed.
class PublicPages
{
public:
    static const QStringList &tutorialPictureNames();
    // "light" and "dark".
    static const QStringList &tutorialPictureSchemes();

    static void addRoutes(Router &router);

private:
    static QHttpServerResponse plainPage(const QString &title, const QString &body);
    static QHttpServerResponse tutorialPicture(const QString &scheme, const QString &name);
};
