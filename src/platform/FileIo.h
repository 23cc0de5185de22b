// The file layer: untyped files bound to a name, and the file-system calls the program needs.
// Every failure throws IoError with the mapped code. Names are byte strings.
#pragma once

#include "IoError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace morvel {

// A name resolved the Windows way, one component at a time: the exact spelling when it
// exists, otherwise the single entry that equals it ignoring case. A component with no
// match keeps the spelling given (a new file is created as named). Two or more matches
// and no exact one throw an Error that names the path.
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

// A file variable: bound to a name, opened, read and written in blocks, closed.
class File {
public:
    File() = default;
    explicit File(std::string name)
        : name_(std::move(name))
    {
    }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void assign(std::string name) { name_ = std::move(name); }
    const std::string& name() const noexcept { return name_; }

    // Opens an existing file for reading and writing. A file without write bits is
    // refused with code 5, whoever runs the program.
    void reset();
    // Opens an existing file for reading only.
    void resetForReading();
    // Creates the file, or empties it when it exists, for reading and writing.
    void rewrite();
    // Takes over an open descriptor of the file `name`.
    void adopt(std::string name, int fd);

    // Reads up to n bytes; returns how many were read, 0 at the end of the file.
    std::size_t blockRead(void* buffer, std::size_t n);
    // Writes up to n bytes; returns how many were written (fewer only when the disk is full).
    std::size_t blockWrite(const void* buffer, std::size_t n);
    // Makes the written data durable.
    void sync();
    void close();
    // Closes without reporting anything; for clean-up on an error path.
    void closeQuietly() noexcept;

    // Deletes the file bound to this closed variable.
    void erase();
    // Renames the file bound to this closed variable; never replaces an existing file.
    void rename(const std::string& newName);

    bool isOpen() const noexcept { return fd_ >= 0; }
    int handle() const noexcept { return fd_; }

private:
    void open(int flags);

    std::string name_;
    int fd_ = -1;
};

// True only for an existing file (not a directory); false for an empty name.
bool fileExists(const std::string& path);

// Changes the process's current directory.
void changeDir(const std::string& path);
// The process's current directory as the system reports it.
std::string currentDir();

// The stand-in for "archive only": gives the owner write permission. Failures are ignored.
void setArchiveOnly(const std::string& path) noexcept;

// Moves a file without ever replacing an existing one (code 183 then). Across file
// systems it copies, makes the copy durable, and only then removes the original.
void moveFile(const std::string& from, const std::string& to);

// The directory part of a path ("." for a bare name) and the last component.
std::string dirName(const std::string& path);
std::string baseName(const std::string& path);
// Joins a directory and a name with one "/", none doubled at the root.
std::string joinPath(const std::string& dir, const std::string& name);

// Deletes a file by its exact path (no name matching).
void removeFile(const std::string& path);

// Makes a directory's entries (new names, renames, deletions) durable.
void syncDirectory(const std::string& dir);

namespace faults {
// Test seam: after `bytes` more bytes have been written by blockWrite, the next write fails
// with errno `err`. A negative count switches it off. Not for use outside tests.
void failWritesAfter(std::int64_t bytes, int err);
// The next removeFile of a path ending in `suffix` fails with errno `err`.
void failRemoveOf(const std::string& suffix, int err);
void clear();
} // namespace faults

} // namespace morvel
