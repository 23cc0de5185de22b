// A run over many files: each planned source becomes its counterpart, and a source is deleted
// only after its counterpart is complete and durable. A large file is made durable on its own;
// small ones share one sync per batch. Sources are deleted while the next files are transformed.
#pragma once

#include "core/run/ClosingPool.h"
#include "core/run/RunPlan.h"
#include "core/run/Transform.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace morvel {

struct RunOptions {
    bool archiveFirst = true;         // give the owner write permission before the transform
    bool openSourceForWriting = true; // see TransformOptions
    bool keepSources = false;
    std::uint64_t writeBehind = kWriteBehindWindow; // see TransformOptions
    std::size_t batchFiles = 1000;
    std::uint64_t batchBytes = 256ull << 20;
    // A file at least this large is made durable on its own, with its fdatasync right after its
    // transform; smaller ones are made durable together, once per batch (measured by the benchmark).
    std::uint64_t syncAloneFrom = 64ull << 20;
    // A batch with at least this many small files (under kWriteBehindRest) is made durable with
    // one syncfs per file system; otherwise every file of it gets an fdatasync.
    std::size_t syncfsFrom = 16;
    // Threads that close the deleted sources; 0: each is closed as it is deleted.
    std::size_t closingThreads = kClosingThreads;
};

// Told where the run is; asked whether to stop. Called on the thread that runs.
class RunObserver : public TransformObserver {
public:
    virtual void fileStarted(std::size_t /*index*/) {}
    // The size of all the sources, told once before the first file.
    virtual void totalBytes(std::uint64_t /*bytes*/) {}
};

struct RunResult {
    std::size_t done = 0;        // items complete (counterpart durable, source deleted)
    std::exception_ptr error;    // set when the run stopped early, or did not start
    std::size_t failedIndex = 0; // the item it stopped at
    bool bothKept = false;       // that item's counterpart is in place, and its source stayed
    bool cancelled() const;
};

// Carries out a plan in order. A refused plan touches nothing. On a failure at item i every
// item before i is complete, item i's source is unchanged and no temporary of it remains,
// later items are untouched. Temporaries that killed runs left in the counterparts'
// folders are removed first. Returns only after every deletion it started has ended; the
// observer is called on the calling thread only.
RunResult runTransforms(const RunPlan& plan, const Key& key, const RunOptions& options,
                        RunObserver* observer = nullptr);

// What a run's end means for the user: which entries are done and which files remain.
// Empty for a run that completed.
std::string runSummary(const RunResult& result, const std::vector<RunItem>& items);

} // namespace morvel
