// A run over many files: each planned source becomes its counterpart, and a source is deleted
// only after its counterpart is complete and durable. A large file is made durable on its own;
// small ones share one sync per batch. Sources are deleted while the next files are transformed.
#pragma once

#include "core/run/RunFailure.h"
#include "core/run/RunPlan.h"
#include "core/run/RunTuning.h"
#include "core/run/Transform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// What a caller means by a run. How the run goes about it is RunTuning's.
struct RunOptions {
    bool archiveFirst = true;         // give the owner write permission before the transform
    bool openSourceForWriting = true; // see TransformOptions
    bool keepSources = false;
};

// Told where the run is; asked whether to stop. Called on the thread that runs.
class RunObserver : public TransformObserver {
public:
    // Asked before item `index` is touched: false passes it over, untouched, and the run goes on
    // with the next. What it throws stops the run there.
    virtual bool admit(std::size_t /*index*/) { return true; }
    virtual void fileStarted(std::size_t /*index*/) {}
    // The size of all the sources, told once before the first file.
    virtual void totalBytes(std::uint64_t /*bytes*/) {}
    // Every byte done so far is durable: what a run still has to write to the disk is the bytes done since.
    virtual void durable() {}
    // Every file is transformed; what is left is making the last ones durable and deleting their sources.
    virtual void completing() {}
    // The items before `position` are complete (counterpart in place and durable, source deleted or
    // kept) or were passed over.
    virtual void filesDone(std::size_t /*position*/) {}
};

struct RunResult {
    std::size_t done = 0;              // items complete (counterpart durable, source deleted)
    std::size_t through = 0;           // the items before this one are complete or were passed over
    std::optional<RunFailure> failure; // set when the run stopped early, or did not start
    bool inPlace = false;              // the plan rewrote each file under its own name
    bool cancelled() const noexcept { return failure && failure->cancelled; }
};

// Carries out a plan in order. A refused plan touches nothing; a plan with a stop does its files
// and then fails with the stop's error. On a failure at item i every
// item before i is complete or was passed over, item i's source is unchanged and no temporary of it remains,
// later items are untouched (but for counterparts that could not be taken away again, which the
// failure lists). Temporaries that killed runs left in the counterparts'
// folders are removed first. Returns only after every deletion it started has ended; the
// observer is called on the calling thread only.
RunResult runTransforms(const RunPlan& plan, const Key& key, const RunOptions& options, RunObserver* observer = nullptr,
                        const RunTuning& tuning = {});

// What a run's end means for the files, as data, for each program to say in its own words.
struct RunSummary {
    bool changed = false; // false: nothing changed at all
    std::size_t done = 0; // items complete
    std::size_t total = 0;
    std::string stoppedAt; // the source of the item where the run stopped
    bool bothKept = false; // its counterpart is in place beside it
    bool more = false;     // items after it, unchanged
    // Counterparts that could not be taken away again; their sources stayed. A message names
    // the first kNamesShown of them and counts the rest.
    std::vector<std::string> left;
    static constexpr std::size_t kNamesShown = 3;
    // Temporaries (hidden files beside the counterparts) that could not be removed: named and
    // counted the same way.
    std::vector<std::string> temporariesLeft;
    bool inPlace = false; // the counterparts are the files themselves

    // In place, a counterpart that could not be taken back is the file with its new contents:
    // those files are named, and said not to be unchanged.
    bool newContentsLeft() const noexcept { return inPlace && !left.empty(); }
    bool othersUnchanged() const noexcept { return done + left.size() < total; }
};

// Nothing for a run that completed.
std::optional<RunSummary> summarizeRun(const RunResult& result, const RunList& items);

} // namespace morvel
