#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

// The registry behind every `shared()` of the app: the one instance of a class that its owner
// registered, the composition root (AppServices, SystemPlatform) in the app, a fixture in the
// tests. Nothing is made on first use: asking for a class nobody registered is a programming error
// and ends the process with a message.
//
//     AppState *AppState::shared() { return &SharedInstance<AppState>::get(); }
//     SharedInstance<AppState>::Registration registration(appState); // while it lives
//
// Registrations nest: when one ends, the instance registered before it comes back.
template<typename T>
class SharedInstance
{
public:
    static T &get()
    {
        T *instance = slot();
        if (!instance)
            qFatal("No shared instance is registered: %s", Q_FUNC_INFO);
        return *instance;
    }

    // The registered instance, or null when there is none.
    static T *find() { return slot(); }

    class Registration
    {
    public:
        explicit Registration(T &instance)
            : m_previous(std::exchange(slot(), &instance))
        {
        }
        ~Registration() { slot() = m_previous; }
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        T *m_previous;
    };

private:
    static T *&slot()
    {
        static T *instance = nullptr;
        return instance;
    }
};

// Several registrations held together, ended last first when it goes.
//
//     m_registrations.add(appState).add<AuthorizationSource>(authManager);
class SharedRegistrations
{
public:
    SharedRegistrations() = default;
    ~SharedRegistrations()
    {
        while (!m_registrations.empty())
            m_registrations.pop_back();
    }
    SharedRegistrations(const SharedRegistrations &) = delete;
    SharedRegistrations &operator=(const SharedRegistrations &) = delete;

    template<typename T>
    SharedRegistrations &add(T &instance)
    {
        m_registrations.push_back(std::make_shared<typename SharedInstance<T>::Registration>(instance));
        return *this;
    }

private:
    std::vector<std::shared_ptr<void>> m_registrations;
};
