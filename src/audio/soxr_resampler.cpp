/*
 * Wraps one libsoxr stream of mono 32-bit float samples. The constructor creates it with low
 * quality on one thread, process pushes blocks through it, and the destructor deletes it.
 */
#include "audio/soxr_resampler.h"

#include "platform/audio/audio_capture_error.h"

#include <soxr.h>

#include <cmath>

SoxrResampler::SoxrResampler(int inputRate, int outputRate)
    : m_ratio(double(outputRate) / double(inputRate))
{
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(inputRate, outputRate, 1, &error, &io, &quality, &runtime);
    if (error || !m_soxr)
        throw AudioCaptureError(QStringLiteral("The resampler cannot convert %1 Hz to %2 Hz: %3")
                                    .arg(inputRate)
                                    .arg(outputRate)
                                    .arg(QString::fromUtf8(error ? error : "unknown error")));
}

SoxrResampler::~SoxrResampler()
{
    soxr_delete(m_soxr);
}

void SoxrResampler::process(std::span<const float> input, std::vector<float> &output)
{
    // libsoxr takes all the input it is given into its own buffer; the loop only guards against
    // an output space that turns out too small.
    size_t offset = 0;
    do {
        const size_t remaining = input.size() - offset;
        // Room for the expected output plus a margin of 64: 480 input samples at a ratio of 1/3
        // reserve 160 + 64 = 224 floats.
        const size_t space = size_t(std::ceil(double(remaining) * m_ratio)) + 64;
        const size_t start = output.size();
        output.resize(start + space);
        size_t used = 0;
        size_t made = 0;
        soxr_process(m_soxr, input.data() + offset, remaining, &used, output.data() + start, space, &made);
        // Shrinks back to what libsoxr wrote, so output only gains samples that were produced.
        output.resize(start + made);
        offset += used;
        // Neither consumed nor produced anything: the loop stops here rather than repeat a call
        // that makes no progress.
        if (used == 0 && made == 0)
            break;
    } while (offset < input.size());
}

ResamplerFactory SoxrResampler::factory()
{
    return [](int inputRate, int outputRate) -> std::unique_ptr<Resampler> {
        return std::make_unique<SoxrResampler>(inputRate, outputRate);
    };
}
