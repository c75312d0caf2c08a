/*
 * Writes a plist into a temporary directory whose "Environment" is "Local" and whose API, website
 * and tutorial-image tables each hold a "Local" entry with the backend address, "/tutorial"
 * appended for images, then loads it into the configuration. The directory lives with the struct,
 * so the file outlasts loading.
 */
#pragma once

#include "core/configuration.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The fixture's configuration read from a file that sends the backend, the web site and the
// tutorial's pictures to the local backend.
struct LocalConfiguration
{
    QTemporaryDir directory;

    LocalConfiguration(Configuration &configuration, const QString &backend)
    {
        const QString path = directory.filePath(QStringLiteral("Config.plist"));
        QFile file(path);
        // When the file cannot be opened the configuration is left untouched.
        if (!file.open(QIODevice::WriteOnly))
            return;
        const auto table = [](const char *key, const QString &value) {
            return QStringLiteral("<key>%1</key><dict><key>Local</key><string>%2</string></dict>")
                .arg(QLatin1String(key), value);
        };
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                                  "<key>Environment</key><string>Local</string>%1%2%3</dict></plist>")
                       .arg(table("APIURLs", backend), table("WebsiteURLs", backend),
                            table("TutorialImageURLs", backend + QStringLiteral("/tutorial")))
                       .toUtf8());
        file.close();
        configuration.loadConfiguration(path);
    }
};
