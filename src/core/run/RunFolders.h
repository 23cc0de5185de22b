// The folders of a run, each resolved from its path once, when the run is planned, and known by
// its identity after that: a folder held open is used as it is; one opened again (the run holds
// only those it is working in) is refused when it is no longer the folder planned, swapped for a
// link or renamed meanwhile.
#pragma once

#include "core/fs/FileIdentity.h"
#include "core/fs/Folder.h"
#include "core/run/RunList.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace morvel {

class RunFolders {
public:
    // The folders of `items`, none opened yet; those a walk held carry its identity already.
    explicit RunFolders(const RunList& items);

    // The folder `id`, held. Opened by its path the first time, then checked to be the folder
    // recorded; throws the "changed during the run" refusal when it is not.
    std::shared_ptr<const Folder> get(std::uint32_t id);
    // The identity recorded for folder `id`; none until it was opened or walked.
    const FilePlace& place(std::uint32_t id) const noexcept { return places_[id]; }
    // Lets go of the folders held for a while, so the run's own use opens them again.
    void release() noexcept { recent_.clear(); }

private:
    static constexpr std::size_t kHeld = 16; // folders held beside those of files in flight

    std::vector<std::string> paths_;
    std::vector<FilePlace> places_; // {0, 0}: not known yet
    std::vector<std::weak_ptr<const Folder>> open_;
    std::deque<std::shared_ptr<const Folder>> recent_;
};

} // namespace morvel
