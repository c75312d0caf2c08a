/*
 * Implements AudioCaptureBackend on libpulse through a PulseConnection whose loop thread runs the
 * callbacks. queryServer opens a short-lived connection of its own. start keeps one in
 * m_connection, opens the two record streams and waits under the connection lock until both are
 * ready. The static callbacks reach the backend through each Stream's owner pointer, passing data
 * to m_onBlock and unexpected ends to m_onEnd. stop releases the streams before destroying the
 * connection.
 */
#include "platform/audio/pulse_audio_capture_backend.h"

#include "platform/audio/audio_capture_error.h"
#include "platform/audio/pulse_connection.h"

#include "platform/audio/pulse_library.h"

#include <pulse/timeval.h>

namespace {

constexpr char kClientName[] = "Verbalo";
constexpr char kSystemAudioDevice[] = "@DEFAULT_MONITOR@";
constexpr char kDefaultSourceDevice[] = "@DEFAULT_SOURCE@";

// Maps the sample type to the native-endian libpulse format; float32, and any value not listed,
// requests 32-bit float.
pa_sample_format_t pulseFormat(AudioSampleType type)
{
    switch (type) {
    case AudioSampleType::int16:
        return PA_SAMPLE_S16NE;
    case AudioSampleType::int32:
        return PA_SAMPLE_S32NE;
    case AudioSampleType::float32:
        break;
    }
    return PA_SAMPLE_FLOAT32NE;
}

// Inverse of pulseFormat. Any other format (for example 24-bit samples) reads as float32, so the
// stream then asks the server for float and the server converts.
AudioSampleType sampleType(pa_sample_format_t format)
{
    switch (format) {
    case PA_SAMPLE_S16NE:
        return AudioSampleType::int16;
    case PA_SAMPLE_S32NE:
        return AudioSampleType::int32;
    default:
        return AudioSampleType::float32;
    }
}

// The state an introspection callback fills in, on the loop's thread.
struct ServerQuery
{
    PulseConnection *connection = nullptr;
    AudioServerSnapshot snapshot;
    bool haveServerInfo = false;
    bool haveSources = false;
};

struct SourceQuery
{
    PulseConnection *connection = nullptr;
    // Stays empty when the server knows no source of that name; deviceFormat then throws.
    std::optional<AudioBlockFormat> format;
    bool done = false;
};

// Waits for an operation that its callback marks done, and releases it.
void await(PulseConnection &connection, pa_operation *operation, const std::function<bool()> &done, const QString &what)
{
    // A null operation means the request was never sent; the reason is read from the connection.
    if (!operation)
        throw AudioCaptureError(what + QStringLiteral(": ") + connection.lastError());
    const PulseLibrary &pa = connection.pa();
    try {
        // On time-out or failure the pending operation is cancelled before it is released, so its
        // callback no longer runs against the caller's query state, which is about to go away.
        connection.waitUntil(done, what);
    } catch (const AudioCaptureError &) {
        pa.operation_cancel(operation);
        pa.operation_unref(operation);
        throw;
    }
    pa.operation_unref(operation);
}

} // namespace

PulseAudioCaptureBackend::PulseAudioCaptureBackend(std::chrono::milliseconds timeout,
                                                   std::chrono::milliseconds fragment, QByteArray library)
    : m_library(std::move(library))
    , m_timeout(timeout)
    , m_fragment(fragment)
{
    // Fixed slots: index 0 is system audio and index 1 the microphone. owner lets the static
    // callbacks, which receive only the Stream pointer, reach this backend.
    m_streams[0].kind = AudioStreamKind::systemAudio;
    m_streams[1].kind = AudioStreamKind::microphone;
    for (Stream &stream : m_streams)
        stream.owner = this;
}

PulseAudioCaptureBackend::~PulseAudioCaptureBackend()
{
    // An AudioCaptureError from stop is swallowed so the destructor does not throw it.
    try {
        stop();
    } catch (const AudioCaptureError &) {
        // Released all the same.
    }
}

AudioServerSnapshot PulseAudioCaptureBackend::queryServer()
{
    // A separate connection that lives only for this call, so devices can be listed whether or not
    // a capture runs.
    PulseConnection connection(PulseLibrary::load(m_library), kClientName, m_timeout);
    const PulseLibrary &pa = connection.pa();
    PulseConnection::Lock lock(connection);
    ServerQuery query;
    query.connection = &connection;
    await(connection,
          pa.context_get_server_info(
              connection.context(),
              [](pa_context *, const pa_server_info *info, void *data) {
                  auto *state = static_cast<ServerQuery *>(data);
                  // The flag is set even without info or a default source, so the wait still ends.
                  if (info && info->default_source_name)
                      state->snapshot.defaultInputName = QByteArray(info->default_source_name);
                  state->haveServerInfo = true;
                  state->connection->wake();
              },
              &query),
          [&query] { return query.haveServerInfo; }, QStringLiteral("The sound server did not describe itself"));
    await(connection,
          pa.context_get_source_info_list(
              connection.context(),
              [](pa_context *, const pa_source_info *info, int last, void *data) {
                  auto *state = static_cast<ServerQuery *>(data);
                  // libpulse calls once per source and then once more with `last` set; only that
                  // final call finishes the list.
                  if (last) {
                      state->haveSources = true;
                      state->connection->wake();
                      return;
                  }
                  // Monitor sources carry the index of their sink here; only real inputs, which
                  // have PA_INVALID_INDEX, are kept. A missing description falls back to the name.
                  if (info && info->monitor_of_sink == PA_INVALID_INDEX)
                      state->snapshot.inputDevices.append(
                          {QByteArray(info->name),
                           QString::fromUtf8(info->description ? info->description : info->name)});
              },
              &query),
          [&query] { return query.haveSources; }, QStringLiteral("The sound server did not list its sources"));
    return query.snapshot;
}

AudioBlockFormat PulseAudioCaptureBackend::deviceFormat(const QByteArray &device)
{
    // Asks m_connection for one source's sample spec; for example, a 48 kHz stereo 24-bit source
    // yields rate 48000, 2 channels and float32.
    const PulseLibrary &pa = m_connection->pa();
    SourceQuery query;
    query.connection = m_connection.get();
    await(*m_connection,
          pa.context_get_source_info_by_name(
              m_connection->context(), device.constData(),
              [](pa_context *, const pa_source_info *info, int last, void *data) {
                  auto *state = static_cast<SourceQuery *>(data);
                  if (!last && info) {
                      AudioBlockFormat format;
                      format.sampleRate = int(info->sample_spec.rate);
                      format.channelCount = int(info->sample_spec.channels);
                      format.sampleType = sampleType(info->sample_spec.format);
                      state->format = format;
                  }
                  // The list ends with a call that marks its end; only then is the query done.
                  if (last) {
                      state->done = true;
                      state->connection->wake();
                  }
              },
              &query),
          [&query] { return query.done; }, QStringLiteral("The sound server did not describe ") + QString::fromUtf8(device));
    // A rate or channel count outside isUsable's limits is treated like a missing source.
    if (!query.format || !query.format->isUsable())
        throw AudioCaptureError(QStringLiteral("The sound server has no source ") + QString::fromUtf8(device));
    return *query.format;
}

void PulseAudioCaptureBackend::start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd)
{
    // Any running capture is stopped first, so a repeated start does not keep the previous
    // connection or streams.
    stop();
    m_connection = std::make_unique<PulseConnection>(PulseLibrary::load(m_library), kClientName, m_timeout);
    const PulseLibrary &pa = m_connection->pa();
    try {
        PulseConnection::Lock lock(*m_connection);
        // The handlers are set before the streams open, since the stream callbacks can fire as
        // soon as the streams exist.
        m_onBlock = std::move(onBlock);
        m_onEnd = std::move(onEnd);
        openStream(m_streams[0], kSystemAudioDevice, request.deliveredFormat);
        openStream(m_streams[1], request.microphoneName.isEmpty() ? QByteArray(kDefaultSourceDevice) : request.microphoneName,
                   request.deliveredFormat);
        // The predicate is re-checked on each wake, which the state callback triggers. A failed or
        // terminated stream aborts the wait by throwing; otherwise it returns false until both
        // streams are READY.
        m_connection->waitUntil(
            [this, &pa] {
                for (const Stream &stream : m_streams) {
                    const pa_stream_state_t state = pa.stream_get_state(stream.stream);
                    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
                        throw AudioCaptureError(
                            QStringLiteral("The %1 stream did not start: %2")
                                .arg(stream.kind == AudioStreamKind::microphone ? QStringLiteral("microphone")
                                                                                : QStringLiteral("system audio"),
                                     m_connection->lastError()));
                    if (state != PA_STREAM_READY)
                        return false;
                }
                return true;
            },
            QStringLiteral("The record streams did not start"));
        // Set only once both streams record, so streamStateChanged reports no end during start;
        // such failures surface as the exception instead.
        m_recording = true;
    } catch (const AudioCaptureError &) {
        // Releases whichever stream was opened, and the connection, so a failed start leaves
        // nothing running.
        stop();
        throw;
    }
}

void PulseAudioCaptureBackend::openStream(Stream &stream, const QByteArray &device,
                                          const std::optional<AudioBlockFormat> &deliveredFormat)
{
    const PulseLibrary &pa = m_connection->pa();
    // A requested format overrides the device's own; otherwise each stream costs an extra query to
    // the server.
    stream.format = deliveredFormat ? *deliveredFormat : deviceFormat(device);
    stream.format.interleaved = true;
    stream.ended = false;
    pa_sample_spec spec;
    spec.format = pulseFormat(stream.format.sampleType);
    spec.rate = uint32_t(stream.format.sampleRate);
    spec.channels = uint8_t(stream.format.channelCount);
    // Reading the type back from the spec keeps stream.format describing exactly what was asked of
    // the server.
    stream.format.sampleType = sampleType(spec.format);
    pa_channel_map map;
    pa.channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    const char *name = stream.kind == AudioStreamKind::microphone ? "Microphone" : "System audio";
    stream.stream = pa.stream_new(m_connection->context(), name, &spec, &map);
    if (!stream.stream)
        throw AudioCaptureError(QStringLiteral("The sound server refused the %1 stream: %2")
                                    .arg(QString::fromUtf8(name), m_connection->lastError()));
    pa.stream_set_read_callback(stream.stream, &PulseAudioCaptureBackend::streamReadable, &stream);
    pa.stream_set_state_callback(stream.stream, &PulseAudioCaptureBackend::streamStateChanged, &stream);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    // Converts m_fragment to bytes for this spec. For example, 20 ms at 48000 Hz with 2 float
    // channels is 960 frames of 8 bytes, or 7680 bytes. PA_STREAM_ADJUST_LATENCY lets the server
    // size its buffering to that.
    attributes.fragsize = uint32_t(pa.usec_to_bytes(pa_usec_t(m_fragment.count()) * PA_USEC_PER_MSEC, &spec));
    if (pa.stream_connect_record(stream.stream, device.constData(), &attributes, PA_STREAM_ADJUST_LATENCY) < 0)
        throw AudioCaptureError(QStringLiteral("The sound server refused to record %1: %2")
                                    .arg(QString::fromUtf8(device), m_connection->lastError()));
}

void PulseAudioCaptureBackend::stop()
{
    if (!m_connection)
        return;
    {
        // The inner block releases the lock before the connection it belongs to is destroyed.
        PulseConnection::Lock lock(*m_connection);
        // Cleared first so that state changes caused by disconnecting are not reported as ends.
        m_recording = false;
        releaseStreams();
    }
    // Stops the loop's thread: no handler is called after this.
    m_connection.reset();
    // The handlers are cleared only after the loop thread has stopped, so no callback can still be
    // using them.
    m_onBlock = {};
    m_onEnd = {};
}

void PulseAudioCaptureBackend::releaseStreams()
{
    const PulseLibrary &pa = m_connection->pa();
    for (Stream &stream : m_streams) {
        if (!stream.stream)
            continue;
        // Callbacks are detached before disconnecting, so none of them fires into a Stream that is
        // being torn down.
        pa.stream_set_read_callback(stream.stream, nullptr, nullptr);
        pa.stream_set_state_callback(stream.stream, nullptr, nullptr);
        // Only a stream that is still creating or ready is disconnected; a failed or terminated
        // one is only unreferenced.
        if (PA_STREAM_IS_GOOD(pa.stream_get_state(stream.stream)))
            pa.stream_disconnect(stream.stream);
        pa.stream_unref(stream.stream);
        stream.stream = nullptr;
    }
}

void PulseAudioCaptureBackend::streamReadable(pa_stream *pulseStream, size_t, void *self)
{
    auto *stream = static_cast<Stream *>(self);
    const PulseLibrary &pa = stream->owner->m_connection->pa();
    const AudioArrivalTime arrival = std::chrono::steady_clock::now();
    // Drains everything that is readable, not only the notified amount, peeking and dropping one
    // fragment at a time.
    while (pa.stream_readable_size(pulseStream) > 0) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa.stream_peek(pulseStream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (stream->owner->m_onBlock) {
            AudioBlock block;
            block.stream = stream->kind;
            block.format = stream->format;
            // No data with a size is a hole: the server recorded nothing for that stretch. It
            // becomes silence of its length (zero bytes are silence in every sample type), so
            // this stream stays aligned in time with the other one.
            block.data = data ? QByteArray(static_cast<const char *>(data), qsizetype(bytes))
                              : QByteArray(qsizetype(bytes), '\0');
            block.arrival = arrival;
            stream->owner->m_onBlock(std::move(block));
        }
        // Dropped even when no handler is set, so the server's buffer keeps moving.
        pa.stream_drop(pulseStream);
    }
}

void PulseAudioCaptureBackend::streamStateChanged(pa_stream *pulseStream, void *self)
{
    auto *stream = static_cast<Stream *>(self);
    PulseAudioCaptureBackend *owner = stream->owner;
    // Woken on every state change, so the wait in start re-checks both streams.
    owner->m_connection->wake();
    const pa_stream_state_t state = owner->m_connection->pa().stream_get_state(pulseStream);
    // Reports only while recording, at most once per stream, and only for FAILED or TERMINATED.
    if (!owner->m_recording || stream->ended || (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED))
        return;
    stream->ended = true;
    if (owner->m_onEnd) {
        const QString reason = state == PA_STREAM_FAILED ? owner->m_connection->lastError()
                                                         : QStringLiteral("the stream was closed");
        owner->m_onEnd(stream->kind, reason);
    }
}
