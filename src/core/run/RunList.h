// The items of a run, kept small enough for a million files: each path is split into its folder,
// stored once in a table, and its name, stored in a shared arena; a counterpart's name is derived
// from its source's name when a rule gives it, and stored beside it only when it is given.
#pragma once

#include "core/fs/FileIdentity.h"

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace morvel {

// What a run is asked to do with one file.
struct RunItem {
    std::string source;  // the file, exactly as named
    std::string dest;    // its counterpart
    std::string refusal; // set when the file cannot have a counterpart
};

// How the items' counterparts are named.
enum class CounterpartRule {
    Given,        // each item's counterpart is given with it, in any folder
    AppendSuffix, // the source's name with ".zak" appended, in its folder
    DropSuffix,   // the source's name without its last four bytes (".zak"), in its folder; none
                  // for a name of four bytes or fewer
};

// A name as its two pieces, so a derived counterpart's name costs no copy.
struct NameParts {
    std::string_view head;
    std::string_view tail;

    std::size_t size() const noexcept { return head.size() + tail.size(); }
    std::string joined() const { return std::string(head) + std::string(tail); }
};

// Byte order of the names the parts spell; 0 when they spell the same name.
int compareNames(const NameParts& a, const NameParts& b) noexcept;

class RunList {
public:
    // Items a list may hold: an item's index and a flag fit in 32 bits.
    static constexpr std::size_t kMostItems = std::size_t{1} << 31;

    explicit RunList(CounterpartRule rule = CounterpartRule::Given);
    // The window's field and the tests name a few items whole.
    RunList(const std::vector<RunItem>& items);
    RunList(std::initializer_list<RunItem> items);

    // Adds the file `source`; `dest` is its counterpart under the Given rule (ignored otherwise),
    // `refusal` why it cannot have one.
    void add(std::string_view source, std::string_view dest = {}, std::string_view refusal = {});

    CounterpartRule rule() const noexcept { return rule_; }
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }

    // The source's path, exactly as it was given, and its parts: the folder (an index into the
    // folder table) and the name in it.
    std::string source(std::size_t i) const;
    std::uint32_t sourceFolder(std::size_t i) const noexcept { return entries_[i].folder; }
    std::string_view sourceName(std::size_t i) const noexcept;
    // The counterpart's path, empty when it has none; and its parts.
    std::string dest(std::size_t i) const;
    std::uint32_t destFolder(std::size_t i) const noexcept { return entries_[i].destFolder; }
    NameParts destName(std::size_t i) const noexcept;
    // Why the item cannot have a counterpart; empty when it can.
    const std::string& refusal(std::size_t i) const noexcept;
    RunItem item(std::size_t i) const;

    // The folder table: each folder as the paths spell it up to and with their last "/" ("" for
    // a bare name).
    std::size_t folderCount() const noexcept { return folders_.size(); }
    const std::string& folder(std::uint32_t id) const noexcept { return folders_[id]; }
    // The identity of the folder `id` as a walk of its tree held it ({0, 0}: not walked). The
    // run refuses the folder when its path leads elsewhere by then.
    void setWalkedFolder(std::uint32_t id, const FilePlace& place);
    FilePlace walkedFolder(std::uint32_t id) const noexcept { return id < walked_.size() ? walked_[id] : FilePlace{}; }

private:
    struct Entry {
        std::uint32_t chunk;      // where the name is: its chunk of the arena ...
        std::uint32_t offset;     // ... and its offset there; a given counterpart's name follows it
        std::uint32_t folder;     // the source's folder
        std::uint32_t destFolder; // the counterpart's folder
    };

    std::uint32_t folderId(std::string_view folder);
    // Stores the names one after the other, each ended by a NUL byte (no name holds one).
    Entry store(std::string_view first, std::string_view second);
    const char* at(const Entry& e) const noexcept { return chunks_[e.chunk].get() + e.offset; }

    CounterpartRule rule_;
    std::deque<Entry> entries_; // a deque grows without copying what it holds
    // The arena: chunks that never move, so a name stays where it was put.
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0;
    std::size_t chunkSize_ = 0;
    std::vector<std::string> folders_;
    std::unordered_map<std::string, std::uint32_t> folderIds_;
    std::vector<std::pair<std::size_t, std::string>> refusals_; // by item, in order
    std::vector<FilePlace> walked_;                             // by folder, as far as any was walked
};

} // namespace morvel
