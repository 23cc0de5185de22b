// A run over many files: each source becomes its destination, and a source is deleted only
// after its destination is complete and durable. Durability is paid once per batch.
#pragma once

#include "core/cipher/Transform.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace morvel {

struct RunItem {
    std::string source;
    std::string dest;
    std::string refusal; // when set, the run stops at this item with this text
};

struct RunOptions {
    bool archiveFirst = true;         // give the owner write permission before the transform
    bool openSourceForWriting = true; // see TransformOptions
    bool replaceExisting = true;
    bool keepSources = false;
    std::size_t batchFiles = 1000;
    std::uint64_t batchBytes = 256ull << 20;
};

// Told where the run is; asked whether to stop. Called on the thread that runs.
class RunObserver : public TransformObserver {
public:
    virtual void fileStarted(std::size_t /*index*/) {}
    // The size of all the sources, told once before the first file.
    virtual void totalBytes(std::uint64_t /*bytes*/) {}
};

struct RunResult {
    std::size_t done = 0;        // items complete (destination durable, source deleted)
    std::exception_ptr error;    // set when the run stopped early
    std::size_t failedIndex = 0; // the item it stopped at
    bool cancelled() const;
};

// Processes the items in order. On a failure at item i every item before i is complete,
// item i's source is unchanged and no temporary of it remains, later items are untouched.
RunResult runTransforms(const std::vector<RunItem>& items, const Key& key, const RunOptions& options,
                        RunObserver* observer = nullptr);

} // namespace morvel
