// WorkEstimate: how far a run has come and how long it still needs, weighing its files and its bytes.
// Every file costs a fixed time (opening, creating, renaming, deleting, its share of the folder syncs)
// and every byte a time of its own (reading, writing, making it durable). What a file costs against a
// byte is learnt from the files done, by least squares over their sizes and times, the recent ones
// weighing most; the pace is the work done in the last seconds, so a run that turns from the disk
// cache's pace to the disk's follows it soon. Empty files move the bar, and a run of mixed sizes is
// judged by both costs. While all files done so far are of one size the two costs cannot be told
// apart; the estimate then takes a file to cost as much as kBytesPerFile bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace morvel {

class WorkEstimate {
public:
    // What one file costs when the sizes cannot tell, in bytes: a few tenths of a millisecond for the
    // calls of a file at a disk's 100 MB/s, as measured for runs of small files.
    static constexpr double kBytesPerFile = 32 * 1024;

    // A run over `files` files of `bytes` bytes in all. `paceSeconds`: how far back the pace looks.
    WorkEstimate(std::uint64_t files, std::uint64_t bytes, double paceSeconds = 2.0);

    // A file of `bytes` was done `seconds` after the run started, `took` seconds after the one before.
    void fileDone(double seconds, double took, std::uint64_t bytes);
    // Where the run is `seconds` after its start: the files done and all bytes done (the file being
    // worked on included). Calls come in time order.
    void at(double seconds, std::uint64_t filesDone, std::uint64_t bytesDone);

    // The part of the run's work done, 0 to 1; it never goes back.
    double fraction() const noexcept { return fraction_; }
    // Seconds the transform still needs; nothing until the run has gone on for a second or done a few
    // per cent of its work in half a second, when a first estimate is within reason.
    std::optional<double> secondsLeft() const;

    // What a file costs, in bytes: learnt, or kBytesPerFile while the sizes cannot tell.
    double bytesPerFile() const noexcept { return bytesPerFile_; }

private:
    double work(std::uint64_t files, std::uint64_t bytes) const noexcept;
    void learn();

    std::uint64_t files_;
    std::uint64_t bytes_;
    double pace_;
    // Sums over the files done, each weighed by its age: weights, sizes, sizes², times, size × time.
    double sw_ = 0, ss_ = 0, sss_ = 0, sd_ = 0, ssd_ = 0;
    double lastFile_ = 0;
    double bytesPerFile_ = kBytesPerFile;
    struct Sample {
        double seconds;
        std::uint64_t files;
        std::uint64_t bytes;
    };
    std::deque<Sample> samples_;
    double fraction_ = 0;
};

} // namespace morvel
