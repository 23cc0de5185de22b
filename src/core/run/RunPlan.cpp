#include "core/run/RunPlan.h"

#include "core/fs/FileKind.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Folder.h"
#include "core/fs/Paths.h"
#include "core/fs/TempFile.h"
#include "core/text/Error.h"
#include "core/text/Names.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

namespace morvel {
namespace {

// Two items that may not go together: the later one is where the run is refused.
struct Clash {
    std::size_t earlier;
    std::size_t later;
};

// Marks an entry of a clash search as standing for its item's later-side key.
constexpr std::uint32_t kLaterSide = 1u << 31;
static_assert(RunList::kMostItems <= kLaterSide);

// The first item i whose later-side key equals the earlier-side key of an item before it, and
// the first such item: what a walk in item order with a map of the keys seen would find, from
// one sorted vector of small entries instead. `entries` are item indices, those with kLaterSide
// set standing for their later-side key; `keyOf` gives either key, `less` orders keys.
template <class KeyOf, class Less>
std::optional<Clash> firstClash(std::vector<std::uint32_t> entries, const KeyOf& keyOf, const Less& less)
{
    std::sort(entries.begin(), entries.end(),
              [&](std::uint32_t a, std::uint32_t b) { return less(keyOf(a), keyOf(b)); });
    std::optional<Clash> first;
    for (std::size_t group = 0; group < entries.size();) {
        std::size_t end = group + 1;
        while (end < entries.size() && !less(keyOf(entries[group]), keyOf(entries[end])))
            ++end;
        constexpr std::uint32_t kNone = ~0u;
        std::uint32_t earlier = kNone;
        for (std::size_t k = group; k < end; ++k) {
            if ((entries[k] & kLaterSide) == 0)
                earlier = std::min(earlier, entries[k]);
        }
        std::uint32_t later = kNone;
        for (std::size_t k = group; k < end; ++k) {
            const std::uint32_t item = entries[k] & ~kLaterSide;
            if ((entries[k] & kLaterSide) != 0 && earlier != kNone && item > earlier)
                later = std::min(later, item);
        }
        if (later != kNone && (!first || later < first->later))
            first = Clash{earlier, later};
        group = end;
    }
    return first;
}

// A name in a folder, whatever path spells it: the folder as the file system knows it.
struct PlaceKey {
    std::uint32_t folder; // one number for each folder (device and inode) of the run
    NameParts name;
};

bool operator<(const PlaceKey& a, const PlaceKey& b) noexcept
{
    return a.folder != b.folder ? a.folder < b.folder : compareNames(a.name, b.name) < 0;
}

// A name as a folder that folds case compares it (names that are not UTF-8 fold only A to Z).
QString foldedName(const NameParts& name)
{
    const std::string bytes = name.joined();
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QString text = QString::fromUtf8(raw);
    if (text.toUtf8() == raw)
        return text.toCaseFolded();
    QString ascii = QString::fromLatin1(raw);
    for (QChar& c : ascii) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return ascii;
}

class Planner {
public:
    Planner(const RunList& items, const PlanOptions& options, RunFolders& held)
        : items_(items)
        , options_(options)
        , held_(held)
        , folders_(items.folderCount(), kUnknown)
    {
    }

    // Looks at item i's files and adds it to the plan.
    void plan(std::size_t i, RunPlan& plan)
    {
        unopenable_ = false;
        if (const std::optional<MessageId> refusal = items_.refusal(i))
            throw Error(Message{*refusal, {items_.source(i)}});
        const std::string source = items_.source(i);
        const std::string dest = options_.inPlace ? source : items_.dest(i);
        std::shared_ptr<const Folder> sourceFolder;
        try {
            sourceFolder = folderOf(items_.sourceFolder(i));
        } catch (const Error& e) {
            unopenable_ = e.code() == ErrorCode::InvalidFilename; // missing, as a file is
            throw;
        }
        const std::string sourceName(items_.sourceName(i));
        const struct stat sourceSt = sourceStat(*sourceFolder, sourceName, source);
        noteCase(items_.sourceFolder(i), *sourceFolder, sourceName);
        if (options_.inPlace) {
            // The file replaces itself: never a read-only one, as no read-only file is replaced.
            if ((sourceSt.st_mode & 0222) == 0)
                throw Error(ErrorCode::AccessDenied);
        } else {
            // In place the item's counterpart folder is not looked at.
            const std::shared_ptr<const Folder> destFolder = folderOf(items_.destFolder(i));
            const std::string destName = items_.destName(i).joined();
            refuseLongName(*destFolder, destName, dest);
            if (struct stat destSt; destFolder->status(destName, destSt) == 0) {
                noteCase(items_.destFolder(i), *destFolder, destName);
                plan.replaced.emplace_back(i, replaceable(*destFolder, destName, dest, sourceSt, destSt));
            } else if (errno != ENOENT) {
                throwErrno(errno);
            } else {
                noteCase(items_.destFolder(i), *destFolder, std::string());
            }
        }
        // The counterpart is written beside its destination first: a path that has room for the
        // destination but not for the temporary would fail only after earlier files changed.
        if (temporaryPattern(dest).size() >= PATH_MAX) {
            throw Error(ErrorCode::InvalidFilename, Message{MessageId::PathTooLong, {dest}});
        }
        plan.sources.push_back(FileIdentity::of(sourceSt));
    }

    // Whether the item that failed last failed as opening its files would have: missing, or not
    // to be written.
    bool unopenable() const noexcept { return unopenable_; }

    // Item i stops the run: it keeps its place in the plan, and no clash is looked for with it.
    void leaveOut(std::size_t i, RunPlan& plan)
    {
        plan.sources.emplace_back();
        leftOut_.push_back(static_cast<std::uint32_t>(i));
    }

    // Refuses the first planned item that would read or write the files of an item before it;
    // `at` is set to that item.
    void refuseClashes(const RunPlan& plan, std::size_t& at) const
    {
        const std::size_t n = plan.size();
        const auto sourceInode = [&](std::uint32_t i) { return plan.sources[i].place(); };
        const auto sourceName = [&](std::uint32_t i) {
            return PlaceKey{folders_[items_.sourceFolder(i)], {items_.sourceName(i), {}}};
        };
        const auto destName = [&](std::uint32_t i) {
            if (options_.inPlace)
                return sourceName(i);
            return PlaceKey{folders_[items_.destFolder(i)], items_.destName(i)};
        };
        const auto replacedInode = [&](std::uint32_t i) {
            const auto it = std::lower_bound(plan.replaced.begin(), plan.replaced.end(), i,
                                             [](const auto& r, std::size_t index) { return r.first < index; });
            return it->second.place();
        };
        // Every item on both sides, for keys that are compared with keys of the same items.
        const auto kept = [&](std::uint32_t i) { return !std::binary_search(leftOut_.begin(), leftOut_.end(), i); };
        const auto bothSides = [&] {
            std::vector<std::uint32_t> entries;
            entries.reserve(2 * n);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (kept(i))
                    entries.insert(entries.end(), {i, i | kLaterSide});
            }
            return entries;
        };
        // Every source on the earlier side, the destinations that exist on the later side.
        const auto sourcesAndReplaced = [&] {
            std::vector<std::uint32_t> entries;
            entries.reserve(n + plan.replaced.size());
            for (std::uint32_t i = 0; i < n; ++i) {
                if (kept(i))
                    entries.push_back(i);
            }
            for (const auto& r : plan.replaced)
                entries.push_back(static_cast<std::uint32_t>(r.first) | kLaterSide);
            return entries;
        };
        const auto named = [&](const auto& earlier, const auto& later) {
            return [&](std::uint32_t e) { return (e & kLaterSide) ? later(e & ~kLaterSide) : earlier(e); };
        };
        const auto byPlace = std::less<FilePlace>();
        // Where a folder folds case (FAT, exFAT), names that differ only in case are one file.
        const auto byName = [this](const PlaceKey& a, const PlaceKey& b) {
            if (a.folder == b.folder && folds_[a.folder] > 0)
                return foldedName(a.name) < foldedName(b.name);
            return a < b;
        };

        struct Check {
            std::optional<Clash> clash;
            MessageId why;
        };
        std::vector<Check> checks;
        checks.push_back({firstClash(bothSides(), named(sourceInode, sourceInode), byPlace), MessageId::SameFile});
        // There the file system may give two spellings two identities (FUSE does): their names tell.
        if (std::find(folds_.begin(), folds_.end(), 1) != folds_.end())
            checks.push_back({firstClash(bothSides(), named(sourceName, sourceName), byName), MessageId::SameFile});
        checks.push_back({firstClash(bothSides(), named(destName, destName), byName), MessageId::SameDest});
        checks.push_back(
            {firstClash(bothSides(), named(sourceName, destName), byName), MessageId::DestIsEarlierSource});
        checks.push_back({firstClash(bothSides(), named(destName, sourceName), byName), MessageId::MadeFromEarlier});
        checks.push_back({firstClash(sourcesAndReplaced(), named(sourceInode, replacedInode), byPlace),
                          MessageId::DestIsEarlierSource});
        std::vector<std::uint32_t> turned = sourcesAndReplaced();
        for (std::uint32_t& e : turned)
            e ^= kLaterSide; // the existing destinations before, every source after
        checks.push_back({firstClash(std::move(turned), named(replacedInode, sourceInode), byPlace),
                          MessageId::ReplacesLaterSource});

        const Check* first = nullptr;
        for (const Check& c : checks) {
            if (c.clash && (!first || c.clash->later < first->clash->later))
                first = &c;
        }
        if (!first)
            return;
        at = first->clash->later;
        const std::string earlier = items_.source(first->clash->earlier);
        const std::string later = items_.source(at);
        const std::string dest = options_.inPlace ? later : items_.dest(at);
        throw Error(Message{first->why, {earlier, later, dest}});
    }

private:
    static constexpr std::uint32_t kUnknown = ~0u;

    struct stat sourceStat(const Folder& folder, const std::string& name, const std::string& path) const
    {
        struct stat st;
        if (const int err = folder.status(name, st)) {
            unopenable_ = true;
            throwErrno(err);
        }
        if (S_ISLNK(st.st_mode)) {
            const std::string target = linkTarget(folder, name);
            throw Error(Message{MessageId::SymbolicLink, {path, target}});
        }
        if (!S_ISREG(st.st_mode)) {
            throw Error(Message{MessageId::NotRegular, {path}, 0, fileTypeOf(st.st_mode)});
        }
        if (options_.refuseHardLinks && st.st_nlink > 1) {
            // Only this name gets the new file: under the others the old contents stay.
            throw Error(Message{options_.inPlace ? MessageId::HardLinksOldPassword : MessageId::HardLinksPlain,
                                {path},
                                st.st_nlink - 1});
        }
        return st;
    }

    FileIdentity replaceable(const Folder& folder, const std::string& name, const std::string& dest,
                             const struct stat& source, const struct stat& st) const
    {
        if (FileIdentity::of(st).sameFile(FileIdentity::of(source))) {
            throw Error(ErrorCode::AccessDenied, Message{MessageId::DestIsSource, {dest}});
        }
        if (!S_ISREG(st.st_mode)) {
            throw Error(ErrorCode::AccessDenied, Message{MessageId::DestNotRegular, {dest}});
        }
        unopenable_ = true;
        requireMayReplace(folder, name, st.st_mode); // a read-only file is never replaced
        unopenable_ = false;
        if (!options_.replaceExisting)
            throw Error(ErrorCode::AlreadyExists, Message{MessageId::DestExists, {dest}});
        return FileIdentity::of(st);
    }

    // The folder `id` of the list, held, numbered by the folder the file system knows: two
    // spellings of one folder get one number.
    std::shared_ptr<const Folder> folderOf(std::uint32_t id)
    {
        std::shared_ptr<const Folder> folder = held_.get(id);
        if (folders_[id] == kUnknown) {
            const auto [it, added] = places_.try_emplace(folder->place(), static_cast<std::uint32_t>(places_.size()));
            folders_[id] = it->second;
            if (added)
                folds_.push_back(-1);
        }
        return folder;
    }

    // Finds out once whether the list's folder `id` folds case, asking with the file `present`
    // in it (none: by the file system's type alone).
    void noteCase(std::uint32_t id, const Folder& folder, const std::string& present)
    {
        signed char& folds = folds_[folders_[id]];
        if (folds < 0)
            folds = folder.foldsCase(present) ? 1 : 0;
    }

    // A counterpart's name longer than the folder's file system allows could never be made.
    static void refuseLongName(const Folder& folder, const std::string& name, const std::string& dest)
    {
        if (name.size() <= 255 && name.size() <= NAME_MAX)
            return; // within every file system's limit: no need to ask the folder's
        long most = ::fpathconf(folder.handle(), _PC_NAME_MAX);
        if (most <= 0)
            most = NAME_MAX;
        if (name.size() <= static_cast<std::size_t>(most))
            return;
        Message tooLong(MessageId::NameTooLong, {dest}, name.size());
        tooLong.limit = static_cast<std::uint64_t>(most);
        throw Error(ErrorCode::InvalidFilename, tooLong);
    }

    const RunList& items_;
    const PlanOptions& options_;
    RunFolders& held_;
    std::vector<std::uint32_t> folders_; // by folder of the list: its number, once looked at
    std::map<FilePlace, std::uint32_t> places_;
    std::vector<signed char> folds_;     // by folder number: names differing only in case are one file there
    std::vector<std::uint32_t> leftOut_; // items that stop the run, in order
    mutable bool unopenable_ = false;
};

} // namespace

PlannedFile RunPlan::file(std::size_t i) const
{
    PlannedFile f{items.source(i), {}, sources[i], {}, {}, {}, {}, {}};
    f.sourceFolder = folders->get(items.sourceFolder(i));
    f.sourceName = std::string(items.sourceName(i));
    if (inPlace) {
        f.dest = f.source;
        f.destFolder = f.sourceFolder;
        f.destName = f.sourceName;
        f.replaces = sources[i];
    } else {
        f.dest = items.dest(i);
        f.destFolder = folders->get(items.destFolder(i));
        f.destName = items.destName(i).joined();
        const auto it = std::lower_bound(replaced.begin(), replaced.end(), i,
                                         [](const auto& r, std::size_t index) { return r.first < index; });
        if (it != replaced.end() && it->first == i)
            f.replaces = it->second;
    }
    return f;
}

std::uint64_t RunPlan::totalBytes() const noexcept
{
    std::uint64_t total = 0;
    for (const FileIdentity& f : sources)
        total += static_cast<std::uint64_t>(f.size);
    return total;
}

RunPlan planRun(RunList items, const PlanOptions& options)
{
    RunPlan plan;
    plan.inPlace = options.inPlace;
    plan.sources.reserve(items.size());
    plan.folders = std::make_shared<RunFolders>(items);
    Planner planner(items, options, *plan.folders);
    for (std::size_t i = 0; i < items.size(); ++i) {
        try {
            planner.plan(i, plan);
        } catch (...) {
            // Items after a stop are still looked at: a refusal there keeps the run from starting.
            if (options.stopAtUnopenable && planner.unopenable()) {
                if (!plan.stop)
                    plan.stop = currentFailure(i);
                planner.leaveOut(i, plan);
                continue;
            }
            plan.refusal = currentFailure(i);
            break;
        }
    }
    // Items that would read or write one another's files: the first of them is refused, and it
    // comes before any item refused on its own.
    std::size_t at = 0;
    try {
        planner.refuseClashes(plan, at);
    } catch (...) {
        plan.refusal = currentFailure(at);
    }
    if (plan.refused()) {
        plan.stop.reset();
        plan.sources.clear();
        plan.replaced.clear();
    } else if (plan.stop) {
        // The run does the items before the stop, and no more.
        const std::size_t end = plan.stop->index;
        plan.sources.resize(end);
        plan.replaced.erase(
            std::find_if(plan.replaced.begin(), plan.replaced.end(), [end](const auto& r) { return r.first >= end; }),
            plan.replaced.end());
    }
    plan.items = std::move(items);
    // The run opens each folder again and checks it is still the one planned.
    plan.folders->release();
    return plan;
}

} // namespace morvel
