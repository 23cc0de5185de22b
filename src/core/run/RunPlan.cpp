#include "core/run/RunPlan.h"

#include "core/fs/FileKind.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/TempFile.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <cerrno>
#include <climits>
#include <map>
#include <unistd.h>
#include <vector>

namespace morvel {
namespace {

// A name in a folder, whatever path spells it.
struct PlaceKey {
    FilePlace folder;
    std::string name;
    auto operator<=>(const PlaceKey&) const = default;
};

class Planner {
public:
    explicit Planner(const PlanOptions& options)
        : options_(options)
    {
    }

    PlannedFile plan(const RunItem& item, std::size_t index)
    {
        if (!item.refusal.empty())
            throw Error(item.refusal);
        PlannedFile planned{item.source, options_.inPlace ? item.source : item.dest, {}, {}};
        const struct stat source = sourceStat(item.source);
        planned.sourceId = FileIdentity::of(source);
        const PlaceKey sourcePlace = placeOf(item.source);
        const PlaceKey destPlace = placeOf(planned.dest);
        struct stat dest;
        bool destExists = false;
        if (options_.inPlace) {
            // The file replaces itself: never a read-only one, as no read-only file is replaced.
            if ((source.st_mode & 0222) == 0)
                throw Error(ErrorCode::AccessDenied);
            planned.replaces = planned.sourceId;
        } else if ((destExists = ::lstat(item.dest.c_str(), &dest) == 0)) {
            planned.replaces = replaceable(item, source, dest);
        } else if (errno != ENOENT) {
            throwErrno(errno);
        }
        // The counterpart is written beside its destination first: a path that has room for the
        // destination but not for the temporary would fail only after earlier files changed.
        if (temporaryPattern(planned.dest).size() >= PATH_MAX) {
            throw Error(ErrorCode::InvalidFilename,
                        "Ścieżka " + quoted(item.dest) + " jest za długa: obok niej nie zmieści się plik tymczasowy");
        }

        const FilePlace sourceInode = planned.sourceId.place();
        if (const auto j = find(sources_, sourceInode))
            conflict(*j, item, "to ten sam plik");
        if (const auto j = find(destPlaces_, destPlace))
            conflict(*j, item, "dają ten sam plik docelowy " + quoted(planned.dest));
        if (const auto j = find(sourcePlaces_, destPlace))
            conflict(*j, item, "nie mogą iść razem: plik docelowy drugiego jest plikiem źródłowym pierwszego");
        if (const auto j = find(destPlaces_, sourcePlace))
            conflict(*j, item, "nie mogą iść razem: drugi powstałby z pierwszego w tym samym przebiegu");
        if (destExists) {
            if (const auto j = find(sources_, FileIdentity::of(dest).place()))
                conflict(*j, item, "nie mogą iść razem: plik docelowy drugiego jest plikiem źródłowym pierwszego");
        }
        if (const auto j = find(destInodes_, sourceInode))
            conflict(*j, item, "nie mogą iść razem: pierwszy zastąpiłby plik źródłowy drugiego");

        sources_.emplace(sourceInode, index);
        sourcePlaces_.emplace(sourcePlace, index);
        destPlaces_.emplace(destPlace, index);
        if (destExists)
            destInodes_.emplace(FileIdentity::of(dest).place(), index);
        names_.push_back(item.source);
        return planned;
    }

private:
    struct stat sourceStat(const std::string& path)
    {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            throwPathErrno(errno, path);
        if (S_ISLNK(st.st_mode)) {
            throw Error(quoted(path) + " jest dowiązaniem symbolicznym do " + quoted(linkTarget(path)) +
                        "; wybierz plik, na który wskazuje");
        }
        if (!S_ISREG(st.st_mode))
            throw Error(quoted(path) + " nie jest zwykłym plikiem, lecz " + kindOf(st.st_mode));
        if (options_.refuseHardLinks && st.st_nlink > 1) {
            // Only this name gets the new file: under the others the old contents stay.
            throw Error(quoted(path) + " ma jeszcze " + std::to_string(st.st_nlink - 1) + " inne dowiązania twarde; " +
                        (options_.inPlace ? "pod nimi zostałby ze starym hasłem"
                                          : "pod nimi jego treść zostałaby niezaszyfrowana"));
        }
        return st;
    }

    FileIdentity replaceable(const RunItem& item, const struct stat& source, const struct stat& dest)
    {
        if (FileIdentity::of(dest).sameFile(FileIdentity::of(source)))
            throw Error(ErrorCode::AccessDenied, "Plik docelowy " + quoted(item.dest) + " jest plikiem źródłowym");
        if (!S_ISREG(dest.st_mode))
            throw Error(ErrorCode::AccessDenied, "Plik docelowy " + quoted(item.dest) + " nie jest zwykłym plikiem");
        requireMayReplace(item.dest, dest.st_mode); // a read-only file is never replaced
        if (!options_.replaceExisting)
            throw Error(ErrorCode::AlreadyExists, "Plik " + quoted(item.dest) + " już istnieje");
        return FileIdentity::of(dest);
    }

    // Where `path` lives: its folder as the file system knows it, and its name.
    PlaceKey placeOf(const std::string& path)
    {
        const std::string dir = dirName(path);
        auto it = folders_.find(dir);
        if (it == folders_.end()) {
            struct stat st;
            if (::stat(dir.c_str(), &st) != 0)
                throw Error(ErrorCode::InvalidFilename); // a missing folder is a bad path
            it = folders_.emplace(dir, FileIdentity::of(st).place()).first;
        }
        return {it->second, baseName(path)};
    }

    template <class Map, class Key> std::optional<std::size_t> find(const Map& map, const Key& key) const
    {
        const auto it = map.find(key);
        return it == map.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    }

    [[noreturn]] void conflict(std::size_t earlier, const RunItem& item, const std::string& why) const
    {
        throw Error("Wpisy " + quoted(names_[earlier]) + " i " + quoted(item.source) + " " + why);
    }

    const PlanOptions& options_;
    std::map<std::string, FilePlace> folders_;
    std::map<FilePlace, std::size_t> sources_;
    std::map<FilePlace, std::size_t> destInodes_;
    std::map<PlaceKey, std::size_t> sourcePlaces_;
    std::map<PlaceKey, std::size_t> destPlaces_;
    std::vector<std::string> names_;
};

} // namespace

std::uint64_t RunPlan::totalBytes() const noexcept
{
    std::uint64_t total = 0;
    for (const PlannedFile& f : files)
        total += static_cast<std::uint64_t>(f.sourceId.size);
    return total;
}

RunPlan planRun(const std::vector<RunItem>& items, const PlanOptions& options)
{
    RunPlan plan;
    plan.inPlace = options.inPlace;
    plan.files.reserve(items.size());
    Planner planner(options);
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            plan.files.push_back(planner.plan(items[i], i));
        } catch (...) {
            plan.refusal = currentFailure(i);
            plan.files.clear();
            break;
        }
    }
    return plan;
}

} // namespace morvel
