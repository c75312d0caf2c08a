#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The deployment environments, each known by its text.
enum class AppEnvironment { local, development, production };

QString environmentText(AppEnvironment environment); // "Local", "Development", "Production"

// The configuration resource: Config.plist, read once per process.
//
// Where the file is looked up, first match wins:
//   1. the path given to Configuration::setPathOverride (tests; before the first shared());
//   2. the environment variable VERBALO_CONFIG (the run command, deployments);
//   3. Config.plist beside the executable (CMake copies resources/Config.plist into the build
//      directory next to ./build/verbalo);
//   4. ../share/verbalo/Config.plist relative to the executable (an installed layout);
//   5. resources/Config.plist of the source tree this binary was built from.
// A missing or unreadable file leaves every lookup to its fallback.
//
// The plist may hold further per-environment tables beside "APIURLs" and "OAuthRedirectURIs"
// (help-centre or legal addresses, say): read them with entryForEnvironment("TableKey").
class Configuration
{
public:
    // The shared instance: made and loaded on first use, then the same for the process.
    static Configuration &shared();

    // Tests and tools: the file that shared() (or a reload) reads; an empty path clears it.
    static void setPathOverride(const QString &path);
    // Tests only: reloads the shared instance from the current lookup (the file is read once
    // per process; tests that need another file use this, or a Configuration of their own).
    static void reloadSharedForTesting();
    // The path the lookup above finds: the first existing candidate, else the one beside the
    // binary (whose absence is then reported); empty without an application object.
    static QString resourcePath();

    // An instance with an empty dictionary that has not loaded anything yet.
    Configuration() = default;
    // An instance loaded from the given file (tests).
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
