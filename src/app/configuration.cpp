/*
 * Reads the app's configuration from a property list into a map once, on the first shared() call,
 * and answers lookups from that map. The path comes from an override, the VERBALO_CONFIG variable
 * or the application's folder. The libplist tree is converted recursively into QVariants.
 * Per-environment values sit in tables of text keyed by the environment's name, and the
 * environment itself, read from the same map, defaults to development.
 */
#include "app/configuration.h"

#include "app/diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

// Gives the names the configuration file uses; the empty fallback is reached only by a value
// outside the enum.
QString environmentText(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::local:
        return QStringLiteral("Local");
    case AppEnvironment::development:
        return QStringLiteral("Development");
    case AppEnvironment::production:
        return QStringLiteral("Production");
    }
    return QString();
}

namespace {

// Set by setPathOverride; an empty value means no override.
QString &pathOverride()
{
    static QString path;
    return path;
}

// Kept in a unique_ptr so reloadSharedForTesting can drop it and build a new one.
std::unique_ptr<Configuration> &sharedInstance()
{
    static std::unique_ptr<Configuration> instance;
    return instance;
}

// Converts one node and, for arrays and dictionaries, every node beneath it.
QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant::fromValue(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING: {
        char *value = nullptr;
        plist_get_string_val(node, &value);
        const QString text = value ? QString::fromUtf8(value) : QString();
        // libplist hands back its own allocated copy of the text, freed once it is turned into a
        // QString.
        std::free(value);
        return text;
    }
    case PLIST_DATA: {
        char *value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        const QByteArray bytes(value, qsizetype(length));
        std::free(value);
        return bytes;
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t index = 0; index < size; ++index)
            list.append(toVariant(plist_array_get_item(node, index)));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            // A null value marks the end of the dictionary; the key is freed on that path too.
            if (!value) {
                std::free(key);
                break;
            }
            map.insert(QString::fromUtf8(key), toVariant(value));
            std::free(key);
        }
        std::free(iterator);
        return map;
    }
    default:
        return QVariant(); // dates, keys, UIDs: not used by the configuration
    }
}

// Gives none for an empty path, an unreadable or empty file, an unparsable list or a root that is
// not a dictionary.
std::optional<QVariantMap> readDictionary(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<QVariantMap> result;
    if (plist_get_node_type(root) == PLIST_DICT)
        result = toVariant(root).toMap();
    // The tree is freed after conversion, since the QVariants hold their own copies.
    plist_free(root);
    return result;
}

// The entry of a dictionary of strings; none unless the table is a dictionary whose values are all text.
std::optional<QString> stringTableEntry(const QVariantMap &dict, const QString &tableKey, const QString &entry)
{
    const auto table = dict.constFind(tableKey);
    if (table == dict.constEnd() || table->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = table->toMap();
    // One non-text value rejects the whole table, even when the asked entry is text. For example,
    // {Production: "x", Local: 3} gives none for Production.
    for (const QVariant &value : map) {
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
    }
    const auto found = map.constFind(entry);
    if (found == map.constEnd())
        return std::nullopt;
    return found->toString();
}

} // namespace

Configuration &Configuration::shared()
{
    std::unique_ptr<Configuration> &instance = sharedInstance();
    if (!instance) {
        instance = std::make_unique<Configuration>();
        // The file at resourcePath() is loaded here, after the object is made.
        instance->loadConfiguration();
    }
    return *instance;
}

void Configuration::setPathOverride(const QString &path)
{
    pathOverride() = path;
}

// Forgets the loaded map and reloads at once, picking up a new override or environment variable.
void Configuration::reloadSharedForTesting()
{
    sharedInstance().reset();
    shared();
}

QString Configuration::resourcePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QString fromEnvironment = qEnvironmentVariable("VERBALO_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    // Without an application object its folder is unknown, so the path is empty and loading fails.
    if (!QCoreApplication::instance())
        return QString();
    const QString dir = QCoreApplication::applicationDirPath();
    const QString besideBinary = dir + QStringLiteral("/Config.plist");
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/../share/verbalo/Config.plist"));
    // The file beside the binary wins when it exists. The installed share/verbalo copy is used
    // only when it alone exists. When neither exists the beside-binary path is returned and fails
    // to load.
    return QFileInfo::exists(besideBinary) || !QFileInfo::exists(installed) ? besideBinary : installed;
}

Configuration::Configuration(const QString &path)
{
    loadConfiguration(path);
}

void Configuration::loadConfiguration()
{
    loadConfiguration(resourcePath());
}

void Configuration::loadConfiguration(const QString &path)
{
    // A failed read leaves any earlier map untouched.
    if (std::optional<QVariantMap> dict = readDictionary(path)) {
        m_configDict = std::move(*dict);
        Diagnostics::print(QStringLiteral("✅ Configuration loaded successfully"));
    } else {
        Diagnostics::print(QStringLiteral("⚠️ Config.plist not found!"));
    }
}

// Only an exact, case-sensitive "Local", "Development" or "Production" counts. A missing, non-text
// or unknown value such as "production" gives development.
AppEnvironment Configuration::environment() const
{
    const auto value = m_configDict.constFind(QStringLiteral("Environment"));
    if (value != m_configDict.constEnd() && value->typeId() == QMetaType::QString) {
        const QString text = value->toString();
        for (AppEnvironment environment : {AppEnvironment::local, AppEnvironment::development, AppEnvironment::production}) {
            if (environmentText(environment) == text)
                return environment;
        }
    }
    return AppEnvironment::development;
}

// For example, with Environment "Production", looking up "APIURLs" gives the table's "Production"
// entry.
std::optional<QString> Configuration::entryForEnvironment(const QString &tableKey) const
{
    return stringTableEntry(m_configDict, tableKey, environmentText(environment()));
}

QString Configuration::apiBaseURL() const
{
    if (std::optional<QString> url = entryForEnvironment(QStringLiteral("APIURLs")))
        return *url;
    // Two diagnostic lines are printed and an empty address is returned.
    Diagnostics::print(QStringLiteral("⚠️ API URL not found for ") + environmentText(environment()));
    Diagnostics::print(QStringLiteral("   Check your Config.plist file!"));
    return QString();
}

QString Configuration::oauthRedirectURI() const
{
    if (std::optional<QString> uri = entryForEnvironment(QStringLiteral("OAuthRedirectURIs")))
        return *uri;
    // The fallback's scheme and host are ones AppDelegate::handleIncomingURL accepts.
    return QStringLiteral("verbalo://oauth/callback");
}
