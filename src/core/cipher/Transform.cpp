#include "core/cipher/Transform.h"

#include "core/fs/File.h"
#include "core/fs/FileSystem.h"
#include "core/fs/NameMatching.h"
#include "core/fs/Paths.h"
#include "core/text/Names.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel {
namespace {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};

// Creates an exclusive temporary in `dir` named after `name`; returns its path and fd.
std::pair<std::string, int> makeTemporary(const std::string& dir, const std::string& name, mode_t mode)
{
    std::string stem = name.substr(0, 200); // leave room for the marker within NAME_MAX
    std::string pattern = joinPath(dir, "." + stem + kTempMarker + "XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    // Never wider than the source: a decrypted private file stays private.
    ::fchmod(fd, mode);
    return {pattern, fd};
}

} // namespace

PendingFile::PendingFile(PendingFile&& other) noexcept
    : temp_(std::move(other.temp_))
    , dest_(std::move(other.dest_))
    , bytes_(other.bytes_)
{
    other.temp_.clear();
}

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept
{
    if (this != &other) {
        discard();
        temp_ = std::move(other.temp_);
        dest_ = std::move(other.dest_);
        bytes_ = other.bytes_;
        other.temp_.clear();
    }
    return *this;
}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::commit()
{
    if (temp_.empty())
        return;
    if (::rename(temp_.c_str(), dest_.c_str()) != 0)
        throwErrno(errno);
    temp_.clear();
}

void PendingFile::discard() noexcept
{
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

PendingFile transformToTemporary(const std::string& source, const std::string& dest, const Key& key,
                                 const TransformOptions& options, TransformObserver* observer)
{
    File in(source);
    if (options.openSourceForWriting)
        in.reset();
    else
        in.resetForReading();
    struct stat sourceStat;
    if (::fstat(in.handle(), &sourceStat) != 0)
        throwErrno(errno);

    // An existing destination keeps its spelling; a new one takes the name as given.
    const std::string destPath = options.namesResolved ? dest : resolvePath(dest);
    if (destPath.empty())
        throw IoError(3);
    struct stat destStat;
    if (::stat(destPath.c_str(), &destStat) == 0) {
        if (destStat.st_dev == sourceStat.st_dev && destStat.st_ino == sourceStat.st_ino)
            throw IoError(5, "Plik docelowy " + quoted(destPath) + " jest plikiem źródłowym; nic nie zmieniono");
        if (S_ISDIR(destStat.st_mode) || (destStat.st_mode & 0222) == 0)
            throw IoError(5);
        if (!options.replaceExisting)
            throw IoError(183, "Plik " + quoted(destPath) + " już istnieje");
    }

    auto [tempPath, fd] = makeTemporary(dirName(destPath), baseName(destPath), sourceStat.st_mode & 0777);
    PendingFile pending(tempPath, destPath);
    File out;
    out.adopt(tempPath, fd); // every exit closes it

    // One block buffer per thread for all its files: constant memory, no allocation per file.
    thread_local const std::unique_ptr<std::uint8_t, FreeDeleter> buffer(
        static_cast<std::uint8_t*>(std::aligned_alloc(4096, kTransformBlock)));
    if (!buffer)
        throw std::bad_alloc();
    std::uint64_t offset = 0;
    for (;;) {
        if (observer && observer->cancelRequested())
            throw Cancelled();
        const std::size_t n = in.blockRead(buffer.get(), kTransformBlock);
        if (n == 0)
            break;
        key.apply(buffer.get(), n, offset);
        if (out.blockWrite(buffer.get(), n) != n)
            throw IoError(101); // a short write is a full disk, never the end of the file
        offset += n;
        if (observer)
            observer->bytesDone(n);
        if (n < kTransformBlock)
            break; // a short block is the end of the file: no read needed to learn it
    }
    pending.setBytes(offset);
    if (options.syncNow)
        out.sync();
    in.close();
    out.close();
    return pending;
}

void transformFile(const std::string& source, const std::string& dest, const Key& key, const TransformOptions& options,
                   TransformObserver* observer)
{
    TransformOptions opts = options;
    opts.syncNow = true;
    PendingFile pending = transformToTemporary(source, dest, key, opts, observer);
    const std::string dir = dirName(pending.dest());
    pending.commit();
    syncDirectory(dir);
}

} // namespace morvel
