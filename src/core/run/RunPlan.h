// A run planned whole before any file is touched: every source as the file it is, every
// counterpart with what it will replace, or the refusal that keeps the run from starting.
#pragma once

#include "core/fs/FileIdentity.h"
#include "core/fs/Folder.h"
#include "core/run/RunFailure.h"
#include "core/run/RunFolders.h"
#include "core/run/RunList.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// One file of a plan, spelled out.
struct PlannedFile {
    std::string source; // the paths, for messages: every step names a file by its folder and name
    std::string dest;
    FileIdentity sourceId;                // the source as planned
    std::optional<FileIdentity> replaces; // the existing destination the run is to replace
    std::shared_ptr<const Folder> sourceFolder;
    std::string sourceName;
    std::shared_ptr<const Folder> destFolder;
    std::string destName;
};

struct PlanOptions {
    bool replaceExisting = true;  // otherwise an existing destination refuses the run (AlreadyExists)
    bool refuseHardLinks = false; // encryption, rekey: the other names would keep the old contents
    bool inPlace = false;         // each file is rewritten under its own name (its item's dest is ignored)
    // A file the run could not open (missing, or a destination it may not write) stops the run at
    // that item, with the items before it done, instead of refusing the run whole.
    bool stopAtUnopenable = false;
};

struct RunPlan {
    RunList items;                                              // every item the run was asked for
    std::vector<FileIdentity> sources;                          // the planned items' sources, in order
    std::vector<std::pair<std::size_t, FileIdentity>> replaced; // by item: the destinations to replace
    std::optional<RunFailure> refusal;                          // set: the run must not start, because of this item
    // Set: the planned files are the items before this one, and the run ends with this error after them.
    std::optional<RunFailure> stop;
    bool inPlace = false; // each file is rewritten under its own name
    // The items' folders, as planned: a folder swapped or renamed since is refused.
    std::shared_ptr<RunFolders> folders;

    bool refused() const noexcept { return refusal.has_value(); }
    // The planned files: the items from the first on.
    std::size_t size() const noexcept { return sources.size(); }
    // Planned file i, its folders held. Throws the refusal of a folder that changed since.
    PlannedFile file(std::size_t i) const;
    std::uint64_t totalBytes() const noexcept;
};

// Looks at every item's files without changing anything. Only regular files are planned; a
// source that is a link, a folder, a FIFO, a socket or a device, a missing or unsafe
// destination, and items that would read or write one another's files refuse the run, whatever
// comes before them; with `stopAtUnopenable` a missing source or a destination the user may not
// write stops it instead (see RunPlan::stop).
RunPlan planRun(RunList items, const PlanOptions& options);

} // namespace morvel
