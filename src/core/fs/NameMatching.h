// Names matched the Windows way, ignoring case when the exact spelling does not exist.
#pragma once

#include <memory>
#include <string>

namespace morvel {

// A name resolved one component at a time: the exact spelling when it exists, otherwise
// the single entry that equals it ignoring case. A component with no match keeps the
// spelling given (a new file is created as named). Two or more matches and no exact one
// throw an Error that names the path.
std::string resolvePath(const std::string& path);

// Name matching for many names at once: each directory is read once and then kept up to
// date with what the caller creates and removes, so resolving n names in one directory
// costs O(n) instead of a directory scan per name.
class NameIndex {
public:
    NameIndex();
    ~NameIndex();
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;

    // As resolvePath.
    std::string resolve(const std::string& path);
    // Tell the index about a name that now exists, or no longer does (resolved paths).
    void created(const std::string& path);
    void removed(const std::string& path);

private:
    struct Listing;
    Listing& listing(const std::string& dir);
    std::string resolvedDir(const std::string& dir);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace morvel
