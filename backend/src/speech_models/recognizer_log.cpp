/*
 * Switches off the speech recogniser's log for the whole process, at most once.
 */
#include "speech_models/recognizer_log.h"

#include <sphinxbase/err.h>

#include <mutex>

void RecognizerLog::silence()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] { err_set_logfp(nullptr); });
}
