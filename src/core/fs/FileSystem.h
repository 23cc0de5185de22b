// The file-system calls the commands need beside reading and writing files: existence,
// current directory, permissions, moving, deleting and durability of names.
#pragma once

#include <string>

namespace morvel {

class File;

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

// Deletes a file by its exact path (no name matching).
void removeFile(const std::string& path);

// Makes a directory's entries (new names, renames, deletions) durable.
void syncDirectory(const std::string& dir);

// Makes everything written to the file system of the open `folder` durable (syncfs): one
// call for many files, paid with the wait for other programs' data on it too.
void syncFileSystem(const File& folder);

// An advisory lock on an open file, taken without waiting. Runs of this program lock every
// file they work on, so a lock held elsewhere means another run has the file.
enum class FileLock { Taken, HeldElsewhere, Unsupported };
FileLock lockFile(int fd);

// Opens `path` with `flags` (O_CLOEXEC added), retrying on EINTR. Throws IoError; a
// missing folder on the way is code 3, a missing file code 2.
int openChecked(const std::string& path, int flags, unsigned mode = 0);

// Throws IoError for `err` about `path`: ENOENT with a missing folder is code 3.
[[noreturn]] void throwPathErrno(int err, const std::string& path);

} // namespace morvel
