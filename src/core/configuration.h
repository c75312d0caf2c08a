#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The deployment environments, each known by its text.
enum class AppEnvironment { local, development, production };

QString environmentText(AppEnvironment environment); // "Local", "Development", "Production"

// The configuration resource: Config.plist. The composition root loads it once and registers it
// as the shared instance.
//
// Where the file is looked up (resourcePath()), first match wins:
//   1. the environment variable VERBALO_CONFIG (the run command, deployments, tests);
//   2. Config.plist beside the executable (CMake copies resources/Config.plist into the build
//      directory next to ./build/verbalo);
//   3. ../share/verbalo/Config.plist relative to the executable (an installed layout).
// A missing or unreadable file leaves every lookup to its fallback.
//
// The plist may hold further per-environment tables beside "APIURLs" and "OAuthRedirectURIs"
// (help-centre or legal addresses, say): read them with entryForEnvironment("TableKey").
class Configuration
{
public:
    // The registered configuration.
    static Configuration &shared();

    // The path the lookup above finds: the first existing candidate, else the one beside the
    // binary (whose absence is then reported); empty without an application object.
    static QString resourcePath();

    // An instance with an empty dictionary that has not loaded anything yet.
    Configuration() = default;
    // An instance loaded from the given file (resourcePath() in the app).
    explicit Configuration(const QString &path);

    // Reads the file at the lookup path (or at `path`): on success prints "✅ Configuration loaded
    // successfully"; when missing, unreadable or not a dictionary prints "⚠️ Config.plist not
    // found!" and keeps the previous dictionary.
    void loadConfiguration();
    void loadConfiguration(const QString &path);

    const QVariantMap &configDict() const { return m_configDict; }

    AppEnvironment environment() const;
    QString apiBaseURL() const;       // prints the two warning lines and gives "" when missing
    QString oauthRedirectURI() const; // "verbalo://oauth/callback" when missing, silently

    // The string entry of a per-environment table (a dictionary of strings keyed by environment
    // text) for the current environment; none when the table, the entry or its string type is missing.
    std::optional<QString> entryForEnvironment(const QString &tableKey) const;

private:
    QVariantMap m_configDict;
};
