/*
 * Reads, writes, moves and deletes files on a case-sensitive disk while accepting names in any
 * case, and reports failures as numbered IoErrors. Names pass through resolvePath, which searches
 * the disk anew each time, or through NameIndex, which answers from directory listings it has read
 * once and must be told of later changes. File owns one descriptor and resolves its name on
 * opening and erasing. moveFile never replaces another file and falls back from rename to hard
 * link to a synced copy. The faults functions arm shared state that blockWrite and removeFile
 * consult.
 */
#include "FileIo.h"

#include "Codepage.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace morvel {
namespace {

// Bytes blockWrite may still write, counted over all File objects together; a negative value means
// no limit.
std::atomic<std::int64_t> gWriteBudget{-1};
std::atomic<int> gWriteErr{ENOSPC};
std::string gRemoveFault; // set and cleared by tests only, while no run works
int gRemoveErr = 0;

// lstat does not follow links, so a symbolic link whose target is gone still counts as a name that
// is taken.
bool lexists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Empty parts vanish: "/a//b/" gives "a" and "b". The leading slash is lost too, so the caller has
// to put it back.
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
    throw IoError(3, "Nazwa „" + displayName(path).toStdString() +
                         "” pasuje do kilku plików różniących się tylko wielkością liter");
}

// The one entry of `dir` equal to `name` ignoring case; empty when there is none.
std::string findIgnoringCase(const std::string& dir, const std::string& name, const std::string& wholePath)
{
    // An empty `dir` is the current directory, as at the first part of a relative path. A
    // directory that cannot be opened counts as having no match.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.empty() ? "." : dir.c_str()), &::closedir);
    if (!d)
        return {};
    std::string found;
    int count = 0;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        if (sameNameIgnoringCase(entry, name)) {
            found = entry;
            ++count;
        }
    }
    // The loop reads the directory to its end instead of stopping at the first match, because only
    // the full count shows whether the name is ambiguous.
    if (count > 1) {
        throwAmbiguous(wholePath);
    }
    return found;
}

// A missing folder on the way is "Invalid filename" (Windows' path not found), a missing
// file "File not found".
[[noreturn]] void throwPathErrno(int err, const std::string& path)
{
    // The error number comes in as a parameter because this stat may overwrite errno.
    struct stat st;
    if (err == ENOENT && ::stat(dirName(path).c_str(), &st) != 0)
        throw IoError(3);
    throwErrno(err);
}

int openChecked(const std::string& path, int flags, mode_t mode = 0)
{
    int fd;
    // A signal can interrupt the open before it has done anything, so it is tried again. O_CLOEXEC
    // keeps the descriptor out of programs started later.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throwPathErrno(errno, path);
    return fd;
}

// Refuses to write a file that has none of its write bits set, as Windows refuses a
// read-only file; root included.
void refuseReadOnly(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0)
        throw IoError(5);
}

bool sameFile(const std::string& a, const std::string& b)
{
    // Device and inode together identify a file, whatever its spelling; links to one file compare
    // as the same.
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

void copyAcrossFileSystems(const std::string& from, const std::string& to)
{
    File source(from);
    source.resetForReading();
    struct stat st;
    if (::fstat(source.handle(), &st) != 0)
        throwErrno(errno);
    // O_EXCL refuses a target that already exists. The open stands before the try block so that
    // such a refusal does not reach the cleanup, which would delete a file this function did not
    // create.
    const int fd = openChecked(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777);
    try {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            const std::size_t n = source.blockRead(buffer.data(), buffer.size());
            if (n == 0)
                break;
            // One write may take only part of the buffer, so `done` moves on until the whole block
            // is out.
            std::size_t done = 0;
            while (done < n) {
                const ssize_t w = ::write(fd, buffer.data() + done, n - done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    throwErrno(w < 0 ? errno : ENOSPC);
                done += static_cast<std::size_t>(w);
            }
        }
        // The times are set after the last write, since each write would move the modification
        // time again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(fd, times);
        // The caller deletes the source after this function returns, so the data, and below it the
        // new folder entry, must have reached the disk first.
        if (::fdatasync(fd) != 0)
            throwErrno(errno);
        if (::close(fd) != 0)
            throwErrno(errno);
    } catch (...) {
        ::close(fd);
        ::unlink(to.c_str());
        throw;
    }
    try {
        syncDirectory(dirName(to));
    } catch (...) {
        ::unlink(to.c_str());
        throw;
    }
}

} // namespace

std::string resolvePath(const std::string& path)
{
    // The exact spelling wins, even when other names differ from it only in case.
    if (path.empty() || lexists(path))
        return path;
    // Built up part by part, each looked up in the directory found so far. With "/docs/a.TXT" on
    // disk, "/Docs/A.txt" becomes "/docs" and then "/docs/a.TXT". A relative path starts empty,
    // which joinPath leaves without a slash.
    std::string result = path.front() == '/' ? "/" : "";
    const std::vector<std::string> parts = splitPath(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = joinPath(result, part);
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

// ---- NameIndex ----

namespace {

// The key under which names that are equal ignoring case meet.
std::string foldKey(const std::string& name)
{
    // Valid UTF-8 is folded as Unicode, so "Żar" and "żar" share a key; in other bytes only A to Z
    // change.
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

// One directory's names, both as spelled and grouped by folded key. Every name in `names` stands
// exactly once in its group.
struct NameIndex::Listing {
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::vector<std::string>> byKey;

    void add(const std::string& name)
    {
        // Adding a known name again must not lengthen its group: resolve would take two equal
        // entries for an ambiguity.
        if (names.insert(name).second)
            byKey[foldKey(name)].push_back(name);
    }
    void remove(const std::string& name)
    {
        if (names.erase(name) == 0)
            return;
        auto it = byKey.find(foldKey(name));
        // The group may stay behind empty, which is why resolve also checks for an empty list.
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

std::string NameIndex::resolvedDir(const std::string& dir)
{
    // Each directory is resolved once and the answer kept for the life of the index; created() and
    // removed() do not touch it.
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
    // The listing is stored before it is filled, so a directory that cannot be opened stays in the
    // index as an empty one. The reference returned stays valid when other listings are added.
    Listing& l = state_->listings[dir];
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), &::closedir);
    if (d) {
        while (const dirent* e = ::readdir(d.get())) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                l.add(name);
        }
    }
    return l;
}

std::string NameIndex::resolve(const std::string& path)
{
    if (path.empty())
        return path;
    const std::string base = baseName(path);
    // A path ending in a slash, "." or ".." has no file name to look up in a listing.
    if (base.empty() || base == "." || base == "..")
        return resolvePath(path);
    // A bare name is looked up in "." but comes back bare, without "./" in front.
    const bool bare = path.find('/') == std::string::npos;
    const std::string dir = resolvedDir(bare ? "." : dirName(path));
    const std::string joined = bare && dir == "." ? base : joinPath(dir, base);
    Listing& l = listing(dir);
    // An exact match is taken before ambiguity is considered: with "a.txt" and "A.txt" on disk,
    // "a.txt" resolves, while "A.TXT" throws. A name with no match keeps its spelling, within the
    // resolved directory.
    if (l.names.count(base))
        return joined;
    const auto it = l.byKey.find(foldKey(base));
    if (it == l.byKey.end() || it->second.empty())
        return joined;
    if (it->second.size() > 1) {
        throwAmbiguous(path);
    }
    return bare && dir == "." ? it->second.front() : joinPath(dir, it->second.front());
}

void NameIndex::created(const std::string& path)
{
    const std::string dir = path.find('/') == std::string::npos ? "." : dirName(path);
    // Listings are keyed by resolved directory, so `path` should be spelled as resolve() returned
    // it. A directory not listed yet needs no update, as its first listing reads the disk.
    auto it = state_->listings.find(dir);
    if (it != state_->listings.end())
        it->second.add(baseName(path));
}

void NameIndex::removed(const std::string& path)
{
    const std::string dir = path.find('/') == std::string::npos ? "." : dirName(path);
    auto it = state_->listings.find(dir);
    if (it != state_->listings.end())
        it->second.remove(baseName(path));
}

// ---- File ----

File::~File()
{
    // Errors on closing are lost here; a writer that needs to know of them calls close() itself.
    closeQuietly();
}

void File::open(int flags)
{
    if (isOpen())
        closeQuietly();
    const std::string path = resolvePath(name_);
    if (path.empty())
        throw IoError(2);
    // Emptying must be refused before the open truncates; a plain open is checked after it.
    if (flags & O_TRUNC)
        refuseReadOnly(path);
    fd_ = openChecked(path, flags, 0666);
    struct stat st;
    // Checked on the open descriptor, so it concerns the very file opened. Devices and pipes pass,
    // and so does opening for reading.
    if ((flags & (O_RDWR | O_WRONLY)) && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        // Closed before the throw, so a refused file leaves the object not open.
        closeQuietly();
        throw IoError(5);
    }
}

void File::reset()
{
    open(O_RDWR);
}

void File::resetForReading()
{
    open(O_RDONLY);
}

void File::rewrite()
{
    open(O_RDWR | O_CREAT | O_TRUNC);
}

// Takes over an open descriptor, which this object will close from now on; a file it held before
// is closed first.
void File::adopt(std::string name, int fd)
{
    closeQuietly();
    name_ = std::move(name);
    fd_ = fd;
}

std::size_t File::blockRead(void* buffer, std::size_t n)
{
    if (!isOpen())
        throw IoError(103);
    auto* p = static_cast<char*>(buffer);
    // Short reads are joined, so fewer than `n` bytes means the end of the file, and 0 means
    // nothing was left.
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd_, p + done, n - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            throwErrno(errno);
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

std::size_t File::blockWrite(const void* buffer, std::size_t n)
{
    if (!isOpen())
        throw IoError(103);
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        std::size_t chunk = n - done;
        // With a budget of 10, a write of 16 is cut to 10 and the budget falls to 0; the next
        // round returns the short count 10, and the next call throws the error. Callers must
        // therefore compare the result with `n`.
        const std::int64_t budget = gWriteBudget.load();
        if (budget >= 0) {
            if (budget == 0) {
                if (done > 0)
                    break;
                throwErrno(gWriteErr.load());
            }
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(budget));
        }
        const ssize_t w = ::write(fd_, p + done, chunk);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0) {
            if (done > 0)
                break; // report the short count; the next write raises the error
            throwErrno(errno);
        }
        if (w == 0)
            break;
        if (budget >= 0)
            gWriteBudget.fetch_sub(w);
        done += static_cast<std::size_t>(w);
    }
    return done;
}

void File::sync()
{
    if (!isOpen())
        throw IoError(103);
    // This covers the file's contents, not its entry in the folder; syncDirectory makes a new name
    // durable.
    if (::fdatasync(fd_) != 0)
        throwErrno(errno);
}

void File::close()
{
    if (!isOpen())
        throw IoError(103);
    const int fd = fd_;
    // Cleared before the close, so even a failed close leaves the object not open and the
    // destructor cannot close a number that has been given to another file. Linux has released the
    // descriptor even on EINTR.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        throwErrno(errno);
}

void File::closeQuietly() noexcept
{
    if (isOpen()) {
        ::close(fd_);
        fd_ = -1;
    }
}

void File::erase()
{
    if (isOpen())
        throw IoError(102);
    const std::string path = resolvePath(name_);
    if (path.empty())
        throw IoError(2);
    struct stat st;
    // Code 5 for a directory is decided here, ahead of unlink. lstat looks at the link itself, so
    // a link to a directory can be erased.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        throw IoError(5);
    if (::unlink(path.c_str()) != 0)
        throwErrno(errno);
}

void File::rename(const std::string& newName)
{
    if (isOpen())
        throw IoError(102);
    moveFile(name_, newName);
}

bool fileExists(const std::string& path)
{
    if (path.empty())
        return false;
    try {
        // Links are followed, and only a regular file counts. A name that cannot be resolved, such
        // as an ambiguous one, is answered with false.
        struct stat st;
        return ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const Error&) {
        return false;
    }
}

void changeDir(const std::string& path)
{
    const std::string resolved = resolvePath(path);
    if (resolved.empty())
        throw IoError(3);
    // The current directory belongs to the whole process. A NameIndex keeps what it learnt about
    // relative paths, so it should not be used across a change.
    if (::chdir(resolved.c_str()) != 0)
        throw IoError(errno == ENOENT ? 3 : ioCodeFromErrno(errno)); // a missing folder is a bad path
}

std::string currentDir()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throwErrno(errno);
        // The buffer doubles, 4096, 8192 and so on, until the path fits.
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void setArchiveOnly(const std::string& path) noexcept
{
    try {
        const std::string resolved = resolvePath(path);
        struct stat st;
        // Adds only the owner's write bit and keeps the rest: 0444 becomes 0644. A file its owner
        // can already write is left alone.
        if (::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
            ::chmod(resolved.c_str(), (st.st_mode & 07777) | S_IWUSR);
    } catch (...) {
        // ignored, as the attribute change has always been
    }
}

void moveFile(const std::string& from, const std::string& to)
{
    const std::string source = resolvePath(from);
    if (source.empty() || !lexists(source))
        throw IoError(2);
    if (to.empty())
        throw IoError(3);
    std::string target = resolvePath(to);
    if (lexists(target)) {
        // A change of case only names the same file: rename it to the spelling given.
        if (!sameFile(source, target) || target == to)
            throw IoError(183);
        target = to;
    }
    // RENAME_NOREPLACE makes the kernel refuse an existing target, which also covers one that
    // appeared since the check above.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // The file system cannot rename without replacing: a hard link can't replace either.
        if (::link(source.c_str(), target.c_str()) == 0) {
            // For a moment both names exist. If the old one cannot be removed, the new one is
            // taken back, so the file stays where it was.
            if (::unlink(source.c_str()) != 0) {
                err = errno;
                ::unlink(target.c_str());
                throwErrno(err);
            }
            return;
        }
        err = errno;
    }
    // EXDEV, from the rename or from the link, means another file system, where only a copy will
    // do.
    if (err != EXDEV)
        throwPathErrno(err, target);
    copyAcrossFileSystems(source, target);
    if (::unlink(source.c_str()) != 0) {
        err = errno;
        ::unlink(target.c_str());
        throwErrno(err);
    }
}

std::string dirName(const std::string& path)
{
    // "a" gives ".", "/a" gives "/", and "/x/a" gives "/x", so the result is never empty.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

void removeFile(const std::string& path)
{
    // An armed fault hits the first path ending in the suffix and disarms itself. `path` is used
    // exactly as given, without a search ignoring case.
    if (!gRemoveFault.empty() && path.size() >= gRemoveFault.size() &&
        path.compare(path.size() - gRemoveFault.size(), gRemoveFault.size(), gRemoveFault) == 0) {
        gRemoveFault.clear();
        throwErrno(gRemoveErr);
    }
    if (::unlink(path.c_str()) != 0)
        throwErrno(errno);
}

void syncDirectory(const std::string& dir)
{
    const int fd = openChecked(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
    const int rc = ::fsync(fd);
    // Saved before the close, which may change errno. EINVAL is let pass because some file systems
    // cannot sync a directory.
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL)
        throwErrno(err);
}

namespace faults {
void failWritesAfter(std::int64_t bytes, int err)
{
    // The error is stored before the budget, so a write that meets the new limit finds the
    // matching error.
    gWriteErr = err;
    gWriteBudget = bytes;
}
void failRemoveOf(const std::string& suffix, int err)
{
    gRemoveFault = suffix;
    gRemoveErr = err;
}
void clear()
{
    gWriteBudget = -1;
    gRemoveFault.clear();
}
} // namespace faults

} // namespace morvel
