/*
 * Changes named environment variables while the object lives. The constructor records each prior
 * value before applying the new one, and the destructor puts every recorded value back or unsets
 * the variable.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// Sets (or, with no value, removes) variables of this process's environment while it lives and
// puts back what they were.
class EnvironmentOverride
{
public:
    using Setting = std::pair<const char *, std::optional<QString>>;

    explicit EnvironmentOverride(std::initializer_list<Setting> settings)
    {
        for (const auto &[name, value] : settings) {
            // Set-but-empty is kept apart from unset, so a variable that was empty comes back
            // empty rather than removed.
            m_previous.emplace_back(name,
                                    qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            if (value)
                qputenv(name, value->toLocal8Bit());
            else
                qunsetenv(name);
        }
    }
    ~EnvironmentOverride()
    {
        for (const auto &[name, value] : m_previous) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    // The name pointers are kept as given, so they must stay valid until destruction.
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_previous;
};
