#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

// A streaming sample-rate converter for one mono signal: it keeps its filter state from one
// call to the next, so consecutive blocks join without a seam. Each input sample is given once.
class Resampler
{
public:
    virtual ~Resampler() = default;
    // Converts `input` and appends every output sample that is ready to `output`.
    virtual void process(std::span<const float> input, std::vector<float> &output) = 0;
};

using ResamplerFactory = std::function<std::unique_ptr<Resampler>(int inputRate, int outputRate)>;
