/*
 * Loads libpulse with dlopen and fills every function pointer listed in VERBALO_PULSE_FUNCTIONS by
 * looking up its "pa_"-prefixed symbol. load() keeps one instance per file name in a map guarded
 * by a mutex.
 */
#include "platform/audio/pulse_library.h"

#include "platform/audio/audio_capture_error.h"

#include <QMutex>

#include <dlfcn.h>
#include <map>
#include <memory>

namespace {

QString loadFailure(const QByteArray &fileName, const char *reason)
{
    return QStringLiteral("The sound server's library %1 cannot be loaded: %2")
        .arg(QString::fromUtf8(fileName), QString::fromUtf8(reason));
}

} // namespace

PulseLibrary::PulseLibrary(const QByteArray &fileName)
{
    void *handle = dlopen(fileName.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw AudioCaptureError(loadFailure(fileName, dlerror()));
    const auto resolve = [&](auto &function, const char *name) {
        // Clears any stale error, so the dlerror() below reports this lookup alone.
        dlerror();
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            const QString reason = loadFailure(fileName, dlerror());
            // A partly resolved library is discarded and its handle closed before throwing.
            dlclose(handle);
            throw AudioCaptureError(reason);
        }
    };
#define VERBALO_PULSE_RESOLVE(name) resolve(name, "pa_" #name);
    VERBALO_PULSE_FUNCTIONS(VERBALO_PULSE_RESOLVE)
#undef VERBALO_PULSE_RESOLVE
}

const PulseLibrary &PulseLibrary::load(const QByteArray &fileName)
{
    static QMutex mutex;
    // Never destroyed, not even at exit: a sound server thread may still call in then.
    static auto &loaded = *new std::map<QByteArray, std::unique_ptr<const PulseLibrary>>;
    const QMutexLocker lock(&mutex);
    // operator[] inserts an empty slot on first use; if the constructor throws, the slot stays
    // empty and the next call for that name tries again.
    std::unique_ptr<const PulseLibrary> &library = loaded[fileName];
    if (!library)
        library.reset(new PulseLibrary(fileName));
    return *library;
}
