/*
 * Turns a path as typed into the spelling found on disk. resolvePath asks the disk for each
 * component and scans a directory only where the exact name is missing. NameIndex uses it for the
 * directory part alone, remembers that answer, and matches the last name in memory against a
 * listing read on first use. Listings are keyed by the resolved directory string, so created and
 * removed find the right one only when given the spelling that resolve returned.
 */
#include "core/fs/NameMatching.h"

#include "core/fs/DirectoryListing.h"
#include "core/fs/IoError.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"
#include "core/text/Windows1250.h"

#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morvel {
namespace {

// Uses lstat, so a dangling link counts as existing. A failure of any kind, such as a folder that
// may not be searched, counts as missing.
bool lexists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Empty components are dropped: "/a//b/" gives "a" and "b", and the leading slash is left to the
// caller.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : path) {
        if (c == '/') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

// Two names equal ignoring case and neither spelled as asked: never guess which one.
[[noreturn]] void throwAmbiguous(const std::string& path)
{
    throw IoError(3, "Nazwa " + quoted(path) + " pasuje do kilku plików różniących się tylko wielkością liter");
}

// The entries of `dir`, none when it cannot be read.
std::vector<std::string> entriesOrNone(const std::string& dir)
{
    try {
        return directoryEntries(dir);
    } catch (const IoError&) {
        return {};
    }
}

// The one entry of `dir` equal to `name` ignoring case; empty when there is none.
std::string findIgnoringCase(const std::string& dir, const std::string& name, const std::string& wholePath)
{
    std::string found;
    int count = 0;
    for (const std::string& entry : entriesOrNone(dir)) {
        if (sameNameIgnoringCase(entry, name)) {
            found = entry;
            ++count;
        }
    }
    if (count > 1)
        throwAmbiguous(wholePath);
    return found;
}

// The key under which names that are equal ignoring case meet.
std::string foldKey(const std::string& name)
{
    // Valid UTF-8 gets Unicode case folding; in other names only A to Z change and the remaining
    // bytes must match exactly. NameIndex agrees with resolvePath only while this key and
    // sameNameIgnoringCase treat the same names as equal.
    if (isValidUtf8(name))
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

} // namespace

std::string resolvePath(const std::string& path)
{
    if (path.empty() || lexists(path))
        return path;
    std::string result = path.front() == '/' ? "/" : "";
    const std::vector<std::string> parts = splitPath(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = joinPath(result, part);
        // With "/data/file.txt" on disk, "/Data/FILE.txt" grows from "/" to "/data" and then to
        // "/data/file.txt": each scan reads the folder already corrected.
        if (part != "." && part != ".." && !lexists(candidate)) {
            const std::string match = findIgnoringCase(result, part, path);
            if (match.empty()) {
                // Nothing of that name: the rest stays as given.
                for (std::size_t k = i; k < parts.size(); ++k)
                    result = joinPath(result, parts[k]);
                return result;
            }
            candidate = joinPath(result, match);
        }
        result = std::move(candidate);
    }
    return result;
}

struct NameIndex::Listing {
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::vector<std::string>> byKey;

    void add(const std::string& name)
    {
        // A name reported twice must enter its group once, or resolve would count it as two
        // matches and throw.
        if (names.insert(name).second)
            byKey[foldKey(name)].push_back(name);
    }
    void remove(const std::string& name)
    {
        if (names.erase(name) == 0)
            return;
        // The group may be left empty under its key, which is why resolve also tests for an empty
        // one.
        auto it = byKey.find(foldKey(name));
        if (it != byKey.end())
            std::erase(it->second, name);
    }
};

struct NameIndex::State {
    std::unordered_map<std::string, std::string> dirs; // directory as given → resolved
    std::unordered_map<std::string, Listing> listings; // resolved directory → its names
};

NameIndex::NameIndex()
    : state_(std::make_unique<State>())
{
}

NameIndex::~NameIndex() = default;

// The answer is kept for the life of the index, even when no match was found on disk.
std::string NameIndex::resolvedDir(const std::string& dir)
{
    auto it = state_->dirs.find(dir);
    if (it == state_->dirs.end())
        it = state_->dirs.emplace(dir, resolvePath(dir)).first;
    return it->second;
}

NameIndex::Listing& NameIndex::listing(const std::string& dir)
{
    auto it = state_->listings.find(dir);
    if (it != state_->listings.end())
        return it->second;
    // An unreadable directory is remembered as empty, so names in it come back as given.
    // References into the map survive later insertions.
    Listing& l = state_->listings[dir];
    for (const std::string& name : entriesOrNone(dir))
        l.add(name);
    return l;
}

std::string NameIndex::resolve(const std::string& path)
{
    if (path.empty())
        return path;
    const std::string base = baseName(path);
    if (base.empty() || base == "." || base == "..")
        return resolvePath(path);
    // A bare name is listed under ".", the key created and removed also use, but is returned
    // without a "./" prefix.
    const bool bare = path.find('/') == std::string::npos;
    const std::string dir = resolvedDir(bare ? "." : dirName(path));
    const std::string joined = bare && dir == "." ? base : joinPath(dir, base);
    Listing& l = listing(dir);
    if (l.names.count(base))
        return joined;
    const auto it = l.byKey.find(foldKey(base));
    if (it == l.byKey.end() || it->second.empty())
        return joined;
    if (it->second.size() > 1)
        throwAmbiguous(path);
    return bare && dir == "." ? it->second.front() : joinPath(dir, it->second.front());
}

void NameIndex::created(const std::string& path)
{
    const std::string dir = path.find('/') == std::string::npos ? "." : dirName(path);
    // A directory not listed yet needs no update, since its first listing will read the disk as it
    // then is.
    auto it = state_->listings.find(dir);
    if (it != state_->listings.end())
        it->second.add(baseName(path));
}

void NameIndex::removed(const std::string& path)
{
    const std::string dir = path.find('/') == std::string::npos ? "." : dirName(path);
    auto it = state_->listings.find(dir);
    // After "A.txt" goes from a folder that also held "a.txt", "a.TXT" is no longer ambiguous and
    // resolves to "a.txt".
    if (it != state_->listings.end())
        it->second.remove(baseName(path));
}

} // namespace morvel
