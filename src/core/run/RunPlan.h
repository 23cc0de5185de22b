// A run planned whole before any file is touched: every source as the file it is, every
// counterpart with what it will replace, or the refusal that keeps the run from starting.
#pragma once

#include "core/fs/FileIdentity.h"
#include "core/run/RunFailure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// What a run is asked to do with one file.
struct RunItem {
    std::string source;  // the file, exactly as named
    std::string dest;    // its counterpart
    std::string refusal; // set when the file cannot have a counterpart
};

struct PlannedFile {
    std::string source;
    std::string dest;
    FileIdentity sourceId;                // the source as planned
    std::optional<FileIdentity> replaces; // the existing destination the run is to replace
};

struct PlanOptions {
    bool replaceExisting = true;  // otherwise an existing destination refuses the run (AlreadyExists)
    bool refuseHardLinks = false; // encryption, rekey: the other names would keep the old contents
    bool inPlace = false;         // each file is rewritten under its own name (its item's dest is ignored)
};

struct RunPlan {
    std::vector<PlannedFile> files;
    std::optional<RunFailure> refusal; // set: the run must not start, because of this item
    bool inPlace = false;              // each file is rewritten under its own name

    bool refused() const noexcept { return refusal.has_value(); }
    std::uint64_t totalBytes() const noexcept;
};

// Looks at every item's files without changing anything. Only regular files are planned; a
// source that is a link, a folder, a FIFO, a socket or a device, a missing or unsafe
// destination, and items that would read or write one another's files refuse the run.
RunPlan planRun(const std::vector<RunItem>& items, const PlanOptions& options);

} // namespace morvel
