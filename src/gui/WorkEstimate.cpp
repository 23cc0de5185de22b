#include "gui/WorkEstimate.h"

#include <algorithm>
#include <cmath>

namespace morvel {

namespace {

// How much the assumption kBytesPerFile weighs against the files measured: enough to decide
// between costs that files of one size cannot tell apart, too little to bend what mixed sizes show.
constexpr double kPriorWeight = 0.01;
// How fast the files done weigh less: their weight halves in about seven seconds.
constexpr double kMemorySeconds = 10.0;
// What a file costs at most, in bytes, when only empty files have been seen: they are all work.
constexpr double kMostBytesPerFile = 1e15;

} // namespace

WorkEstimate::WorkEstimate(std::uint64_t files, std::uint64_t bytes, double paceSeconds)
    : files_(files)
    , bytes_(bytes)
    , pace_(paceSeconds)
{
}

void WorkEstimate::fileDone(double seconds, double took, std::uint64_t bytes)
{
    const double age = std::exp(-std::max(0.0, seconds - lastFile_) / kMemorySeconds);
    lastFile_ = seconds;
    const double s = static_cast<double>(bytes);
    sw_ = sw_ * age + 1;
    ss_ = ss_ * age + s;
    sss_ = sss_ * age + s * s;
    sd_ = sd_ * age + took;
    ssd_ = ssd_ * age + s * took;
    learn();
}

void WorkEstimate::learn()
{
    if (sw_ <= 0 || sd_ <= 0)
        return;
    // Least squares of time = perFile + perByte × size, pulled a little towards perFile = K × perByte.
    const double k = kBytesPerFile;
    const double lambda = kPriorWeight * sw_;
    const double m11 = sw_ + lambda;
    const double m12 = ss_ - lambda * k;
    const double m22 = sss_ + lambda * k * k;
    const double det = m11 * m22 - m12 * m12;
    if (!(det > 0))
        return;
    const double perFile = (sd_ * m22 - m12 * ssd_) / det;
    const double perByte = (m11 * ssd_ - m12 * sd_) / det;
    if (perFile <= 0)
        bytesPerFile_ = 0; // all of it by the byte
    else if (perByte <= 0)
        bytesPerFile_ = kMostBytesPerFile; // all of it by the file
    else
        bytesPerFile_ = std::min(perFile / perByte, kMostBytesPerFile);
}

double WorkEstimate::work(std::uint64_t files, std::uint64_t bytes) const noexcept
{
    return bytesPerFile_ * static_cast<double>(files) + static_cast<double>(bytes);
}

void WorkEstimate::at(double seconds, std::uint64_t filesDone, std::uint64_t bytesDone)
{
    filesDone = std::min(filesDone, files_);
    bytesDone = std::min(bytesDone, bytes_);
    samples_.push_back({seconds, filesDone, bytesDone});
    // Keep one sample at least the pace's span old, so the pace always spans all of it.
    while (samples_.size() > 2 && seconds - samples_[1].seconds >= pace_)
        samples_.pop_front();
    const double all = work(files_, bytes_);
    if (all > 0)
        fraction_ = std::clamp(std::max(fraction_, work(filesDone, bytesDone) / all), 0.0, 1.0);
}

std::optional<double> WorkEstimate::secondsLeft() const
{
    if (samples_.size() < 2)
        return std::nullopt;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    if (last.seconds < 0.5 || (last.seconds < 1.0 && fraction_ < 0.03))
        return std::nullopt;
    const double span = last.seconds - first.seconds;
    const double done = work(last.files, last.bytes) - work(first.files, first.bytes);
    if (span < 0.25 || !(done > 0))
        return std::nullopt;
    return (work(files_, bytes_) - work(last.files, last.bytes)) * span / done;
}

} // namespace morvel
