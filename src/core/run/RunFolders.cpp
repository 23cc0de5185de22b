/*
 * Opens folders by id on demand and shares them. open_ merely observes a folder while recent_ owns
 * the latest few, so one dropped from recent_ is still reused as long as a file holds it.
 */
#include "core/run/RunFolders.h"

namespace morvel {

RunFolders::RunFolders(const RunList& items)
    : places_(items.folderCount())
    , open_(items.folderCount())
{
    paths_.reserve(items.folderCount());
    for (std::uint32_t id = 0; id < items.folderCount(); ++id) {
        paths_.push_back(items.folder(id));
        places_[id] = items.walkedFolder(id);
    }
}

std::shared_ptr<const Folder> RunFolders::get(std::uint32_t id)
{
    if (std::shared_ptr<const Folder> held = open_[id].lock())
        return held;
    const bool known = places_[id] != FilePlace{};
    std::shared_ptr<const Folder> folder = known ? Folder::open(paths_[id], places_[id]) : Folder::open(paths_[id]);
    places_[id] = folder->place();
    open_[id] = folder;
    // Ordered by opening: a hit above does not renew a folder's place.
    recent_.push_back(folder);
    if (recent_.size() > kHeld)
        recent_.pop_front();
    return folder;
}

} // namespace morvel
