/*
 * Wraps libspeexdsp's resampler behind the Resampler interface, and the factory builds one per
 * rate pair. The constructor creates the state and the destructor frees it. Copying is deleted so
 * that a single object owns the state. process appends the converted samples to the output in as
 * many calls as libspeexdsp needs.
 */
#pragma once

#include "audio/resampler.h"

#include <speex/speex_resampler.h>

#include <stdexcept>

// libspeexdsp's resampler behind the capture's Resampler interface, for comparison only.
class SpeexResampler final : public Resampler
{
public:
    SpeexResampler(int inputRate, int outputRate, int quality)
    {
        int error = 0;
        // One channel only. A null state throws, so a constructed object always holds a state.
        m_state = speex_resampler_init(1, spx_uint32_t(inputRate), spx_uint32_t(outputRate), quality, &error);
        if (!m_state)
            throw std::runtime_error("speex_resampler_init failed");
        // Skips the filter's leading output so the first samples out are not its start-up zeros.
        speex_resampler_skip_zeros(m_state);
        m_ratio = double(outputRate) / inputRate;
    }
    ~SpeexResampler() override { speex_resampler_destroy(m_state); }
    SpeexResampler(const SpeexResampler &) = delete;
    SpeexResampler &operator=(const SpeexResampler &) = delete;

    void process(std::span<const float> input, std::vector<float> &output) override
    {
        size_t offset = 0;
        while (offset < input.size()) {
            spx_uint32_t in = spx_uint32_t(input.size() - offset);
            // Room for the scaled input plus 64 spare samples; e.g. 480 samples from 48000 to
            // 16000 gives 160 + 64 = 224.
            spx_uint32_t out = spx_uint32_t(double(in) * m_ratio) + 64;
            const size_t start = output.size();
            output.resize(start + out);
            speex_resampler_process_float(m_state, 0, input.data() + offset, &in, output.data() + start, &out);
            // The buffer shrinks to what was actually written, and `in` now holds how many samples
            // were consumed.
            output.resize(start + out);
            offset += in;
            // Nothing consumed means no progress, so the loop stops rather than spin.
            if (in == 0)
                break;
        }
    }

    static ResamplerFactory factory(int quality)
    {
        return [quality](int inputRate, int outputRate) -> std::unique_ptr<Resampler> {
            return std::make_unique<SpeexResampler>(inputRate, outputRate, quality);
        };
    }

private:
    SpeexResamplerState *m_state = nullptr;
    double m_ratio = 1.0;
};
