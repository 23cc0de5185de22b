// Watches a run from the console: progress on stderr, with --verbose a line for each file done,
// and Ctrl+C turned into a clean stop.
#pragma once

#include "cli/Options.h"
#include "core/run/Run.h"
#include "core/run/ScreenBatches.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace morvel::zak {

class ConsoleObserver : public RunObserver {
public:
    // `files` are the run's planned files; they outlive the observer.
    ConsoleObserver(const RunPlan& plan, bool showProgress, std::FILE* out = stderr);

    void totalBytes(std::uint64_t bytes) override;
    void fileStarted(std::size_t index) override;
    void bytesDone(std::uint64_t bytes) override;
    bool cancelRequested() override;
    void filesDone(std::size_t count) override;

    // Says of each file done what became of it (--verbose); `command` names what the run does.
    void listDone(Command command);
    // Passes over the files `screen` says the password does not fit; it outlives the observer.
    void screenWith(ScreenAhead& screen) noexcept { screen_ = &screen; }
    bool admit(std::size_t index) override;

    // Ends the progress line, so that what follows starts on a line of its own.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    void show(bool force);
    void clearLine();

    const RunPlan& plan_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
    std::size_t index_ = 0;
    bool showProgress_;
    bool terminal_;
    std::FILE* out_;
    Clock::time_point start_;
    Clock::time_point lastShown_;
    std::size_t lastWidth_ = 0;
    bool lineOpen_ = false;
    std::optional<Command> listed_; // set: a line for each file done
    std::size_t doneShown_ = 0;
    ScreenAhead* screen_ = nullptr;
    std::vector<bool> passedOver_; // by item, once one is
};

} // namespace morvel::zak
