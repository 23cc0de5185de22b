// ThroughputEstimate: how fast a run goes and how long it still needs, from the bytes done so
// far, averaged over the last few seconds. A run starts fast while the disk cache fills and
// then goes at the disk's pace: an average since the start would promise too little time and
// then keep growing, and a rate from one moment to the next would jump at every sync.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace morvel {

class ThroughputEstimate {
public:
    explicit ThroughputEstimate(double windowSeconds = 5.0);

    // The bytes done `seconds` after the run started; samples come in time order.
    void sample(double seconds, std::uint64_t bytesDone);

    // Bytes per second over the window; nothing until the samples span half a second.
    std::optional<double> bytesPerSecond() const;
    // Seconds until `bytesTotal` are done and the `bytesPending` of them done but not yet durable are on the
    // disk, at that rate; nothing while the rate is unknown or 0. The rate spans the syncs of the run so far,
    // so it is about the pace at which the last bytes reach the disk too.
    std::optional<double> secondsLeft(std::uint64_t bytesTotal, std::uint64_t bytesPending = 0) const;

private:
    struct Sample {
        double seconds;
        std::uint64_t bytes;
    };
    double window_;
    std::deque<Sample> samples_;
};

} // namespace morvel
