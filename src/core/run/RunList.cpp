/*
 * Stores a run's files compactly and rebuilds their paths on request. add splits each path, packs
 * the names into large character chunks, and keeps each folder spelling once, referred to by id.
 * Refusals sit in a sparse list keyed by position. Destination names are stored only under the
 * Given rule; under the suffix rules destName derives them from the source name.
 */
#include "core/run/RunList.h"

#include "core/run/Counterpart.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace morvel {
namespace {

// Names a chunk of the arena holds; a longer name gets a chunk of its own.
constexpr std::size_t kChunkBytes = 64 * 1024;

// `path` split after its last "/": the folder as spelled, with the "/", and the name.
std::pair<std::string_view, std::string_view> splitPath(std::string_view path) noexcept
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// refusal returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoRefusal;

} // namespace

// Compares as if head and tail were joined, without building the string: "a" + ".zak" equals
// "a.zak" + "". Bytes compare unsigned, so non-ASCII ones sort after ASCII, and a name sorts
// before its own extensions.
int compareNames(const NameParts& a, const NameParts& b) noexcept
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto x = static_cast<unsigned char>(k < a.head.size() ? a.head[k] : a.tail[k - a.head.size()]);
        const auto y = static_cast<unsigned char>(k < b.head.size() ? b.head[k] : b.tail[k - b.head.size()]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

RunList::RunList(CounterpartRule rule)
    : rule_(rule)
{
}

RunList::RunList(const std::vector<RunItem>& items)
    : rule_(CounterpartRule::Given)
{
    for (const RunItem& item : items)
        add(item.source, item.dest, item.refusal);
}

RunList::RunList(std::initializer_list<RunItem> items)
    : RunList(std::vector<RunItem>(items))
{
}

void RunList::add(std::string_view source, std::string_view dest, std::string_view refusal)
{
    // Checked before anything is stored, so a refused add leaves the list as it was.
    if (entries_.size() >= kMostItems)
        throw std::length_error("too many files for one run");
    const auto [folder, name] = splitPath(source);
    const bool given = rule_ == CounterpartRule::Given;
    const auto [destFolder, destName] = splitPath(given ? dest : std::string_view());
    Entry e = store(name, given ? destName : std::string_view());
    e.folder = folderId(folder);
    e.destFolder = given ? folderId(destFolder) : e.folder;
    entries_.push_back(e);
    // Positions only grow, which keeps refusals_ sorted for the binary search in refusal.
    if (!refusal.empty())
        refusals_.emplace_back(entries_.size() - 1, std::string(refusal));
}

void RunList::setWalkedFolder(std::uint32_t id, const FilePlace& place)
{
    if (walked_.size() <= id)
        walked_.resize(id + 1);
    walked_[id] = place;
}

std::uint32_t RunList::folderId(std::string_view folder)
{
    // Files come folder by folder: the last one is the likely one.
    if (!folders_.empty() && folders_.back() == folder)
        return static_cast<std::uint32_t>(folders_.size() - 1);
    // The id offered is the index the folder is about to get in folders_; a spelling already known
    // keeps its old id.
    const auto [it, added] = folderIds_.try_emplace(std::string(folder), static_cast<std::uint32_t>(folders_.size()));
    if (added)
        folders_.push_back(it->first);
    return it->second;
}

// Puts both names side by side, each closed by a NUL. "a.zak" and "a" need 8 bytes: the first at 0
// to 4, its NUL at 5, the second at 6, its NUL at 7.
RunList::Entry RunList::store(std::string_view first, std::string_view second)
{
    const std::size_t need = first.size() + second.size() + 2;
    // The rest of the old chunk is abandoned. Chunks are never resized, so names already stored
    // stay where they are.
    if (chunks_.empty() || chunkUsed_ + need > chunkSize_) {
        chunkSize_ = std::max(kChunkBytes, need);
        chunks_.push_back(std::make_unique<char[]>(chunkSize_));
        chunkUsed_ = 0;
    }
    char* p = chunks_.back().get() + chunkUsed_;
    // std::copy, not memcpy: an empty view may have no data pointer at all.
    std::copy(first.begin(), first.end(), p);
    p[first.size()] = '\0';
    std::copy(second.begin(), second.end(), p + first.size() + 1);
    p[need - 1] = '\0';
    // The two zeros are folder ids, which add fills in.
    const Entry e{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(chunkUsed_), 0, 0};
    chunkUsed_ += need;
    return e;
}

std::string_view RunList::sourceName(std::size_t i) const noexcept
{
    return at(entries_[i]);
}

NameParts RunList::destName(std::size_t i) const noexcept
{
    const std::string_view name = sourceName(i);
    switch (rule_) {
    case CounterpartRule::AppendSuffix:
        return {name, kEncryptedSuffix};
    case CounterpartRule::DropSuffix:
        // With nothing left before the suffix the name is empty, which dest turns into an empty
        // path.
        if (name.size() <= kEncryptedSuffix.size())
            return {};
        return {name.substr(0, name.size() - kEncryptedSuffix.size()), {}};
    case CounterpartRule::Given:
        break;
    }
    // Relies on the layout made by store: the second name starts just past the first one's NUL and
    // ends at its own.
    return {name.data() + name.size() + 1, {}};
}

std::string RunList::source(std::size_t i) const
{
    return folders_[entries_[i].folder] + std::string(sourceName(i));
}

std::string RunList::dest(std::size_t i) const
{
    const NameParts name = destName(i);
    // Otherwise an item without a destination name would yield its bare folder as a path.
    if (name.size() == 0)
        return {};
    return folders_[entries_[i].destFolder] + name.joined();
}

const std::string& RunList::refusal(std::size_t i) const noexcept
{
    const auto it = std::lower_bound(refusals_.begin(), refusals_.end(), i,
                                     [](const auto& r, std::size_t index) { return r.first < index; });
    // The search stops at the first position not below i, so it must be compared: with refusals at
    // 2 and 7, asking for 5 lands on 7 and gives the empty text.
    return it != refusals_.end() && it->first == i ? it->second : kNoRefusal;
}

RunItem RunList::item(std::size_t i) const
{
    return {source(i), dest(i), refusal(i)};
}

} // namespace morvel
