#pragma once

#include "audio/resampler.h"

struct soxr;

// libsoxr in its streaming mode, 32-bit float mono, at its "low" quality: a band-limited filter
// with 16-bit precision (the precision of the 16-bit target), which holds back the least audio
// (about 20 ms) of libsoxr's filtered qualities and costs the least.
class SoxrResampler final : public Resampler
{
public:
    // Throws AudioCaptureError when libsoxr refuses the rates.
    SoxrResampler(int inputRate, int outputRate);
    ~SoxrResampler() override;
    SoxrResampler(const SoxrResampler &) = delete;
    SoxrResampler &operator=(const SoxrResampler &) = delete;

    void process(std::span<const float> input, std::vector<float> &output) override;

    static ResamplerFactory factory();

private:
    soxr *m_soxr = nullptr;
    double m_ratio = 1.0;
};
