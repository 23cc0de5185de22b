/*
 * Derives a transfer rate from a sliding window of samples and turns it into the time left. sample
 * adds and trims, so its times must not run backwards; the other two only read.
 */
#include "gui/ThroughputEstimate.h"

#include <algorithm>

namespace morvel {

ThroughputEstimate::ThroughputEstimate(double windowSeconds)
    : window_(windowSeconds)
{
}

void ThroughputEstimate::sample(double seconds, std::uint64_t bytesDone)
{
    samples_.push_back({seconds, bytesDone});
    // Keep one sample at least a window old, so the rate always spans the whole window.
    while (samples_.size() > 2 && seconds - samples_[1].seconds >= window_)
        samples_.pop_front();
}

std::optional<double> ThroughputEstimate::bytesPerSecond() const
{
    if (samples_.size() < 2)
        return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const double span = last.seconds - first.seconds;
    // Too short a span gives a wild rate, and a falling byte count would wrap the unsigned
    // subtraction.
    if (span < 0.5 || last.bytes < first.bytes)
        return std::nullopt;
    return static_cast<double>(last.bytes - first.bytes) / span;
}

std::optional<double> ThroughputEstimate::secondsLeft(std::uint64_t bytesTotal, std::uint64_t bytesPending) const
{
    const std::optional<double> rate = bytesPerSecond();
    if (!rate || *rate <= 0.0 || samples_.empty())
        return std::nullopt;
    const std::uint64_t done = samples_.back().bytes;
    const std::uint64_t toTransform = done >= bytesTotal ? 0 : bytesTotal - done;
    // Pending bytes count again: 300 of 1000 done, 100 pending, at 100 per second gives (700 +
    // 100) / 100 = 8 s.
    return static_cast<double>(toTransform + std::min(bytesPending, done)) / *rate;
}

} // namespace morvel
