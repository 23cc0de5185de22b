// The file-system calls the commands need beside reading and writing files: existence,
// current directory, permissions, moving, deleting and durability of names, locks, the
// process's open-file limit.
#pragma once

#include <cstddef>
#include <string>

#include <sys/stat.h>

namespace morvel {

class File;
class Folder;

// True only for an existing file (not a directory); false for an empty name.
bool fileExists(const std::string& path);

// Changes the process's current directory.
void changeDir(const std::string& path);
// The process's current directory as the system reports it.
std::string currentDir();

// Moves a file without ever replacing an existing one (AlreadyExists then). Across file
// systems it copies, makes the copy durable, and only then removes the original.
void moveFile(const std::string& from, const std::string& to);

// Gives the file `from` in the held `fromFolder` the name `to` in `toFolder` unless `to` exists,
// in one step; where the file system cannot rename without replacing, as a hard link (which
// never replaces either) and an unlink, undone when the unlink fails. Returns 0 or the errno:
// EEXIST when `to` exists, EXDEV across file systems.
int renameNoReplace(const Folder& fromFolder, const std::string& from, const Folder& toFolder,
                    const std::string& to) noexcept;
// The same for two names in the held `folder`.
int renameNoReplace(const Folder& folder, const std::string& from, const std::string& to) noexcept;

// The stand-in for "archive only" for the file `name` in `folder`, never through a link.
void setArchiveOnly(const Folder& folder, const std::string& name) noexcept;

// Deletes a file by its exact path (no name matching).
void removeFile(const std::string& path);

// Makes a directory's entries (new names, renames, deletions) durable.
void syncDirectory(const std::string& dir);

// Makes everything written to the file system of the open `folder` durable (syncfs): one
// call for many files, paid with the wait for other programs' data on it too.
void syncFileSystem(const File& folder);
// True where syncFileSystem is known to make the files of the open `folder` durable (ext4,
// xfs, btrfs, tmpfs …, by the file system's type); elsewhere each file needs its own fdatasync.
bool syncfsReachesFiles(const File& folder);

// An advisory lock on an open file, taken without waiting. Runs of this program lock every
// file they work on, so a lock held elsewhere means another run has the file.
enum class FileLock { Taken, HeldElsewhere, Unsupported };
FileLock lockFile(int fd);
// Locks the open file `path` for a run; throws when another run holds it.
void lockForRun(int fd, const std::string& path);
// Lets go of the lock lockFile took on `fd`, which stays open.
void unlockFile(int fd) noexcept;

// A read lease on the file open read-only as `fd`: the kernel breaks it as soon as another opener
// opens the file for writing or truncates it, even one that then writes nothing a file's size and
// times would show. False where there is none to be had (the file open for writing anywhere, a
// file system or a caller the kernel grants none, leases off): then size and times are all the
// run has. The break's signal is one whose default is to be ignored, so it never ends the program.
bool takeReadLease(int fd) noexcept;
// True while the read lease taken on `fd` is unbroken; true also for -1 (no lease to ask).
bool readLeaseHeld(int fd) noexcept;
// Gives the lease up, so that an opener waiting for it goes on at once.
void releaseLease(int fd) noexcept;

// Opens `path` with `flags` (O_CLOEXEC added), retrying on EINTR: its folder is opened, then the
// last name in it. Throws Error; a missing folder on the way is InvalidFilename, a missing file
// FileNotFound.
int openChecked(const std::string& path, int flags, unsigned mode = 0);
// Opens `name` in the held `folder` the same way. Throws Error.
int openIn(const Folder& folder, const std::string& name, int flags, unsigned mode = 0);

// Opens the folder `dir` for reading (e.g. to make its file system durable). Throws Error.
File openFolder(const std::string& dir);

// The status of the open `file`. Throws Error.
struct stat statusOf(const File& file);

// Lifts the process's soft limit of open files to its hard limit: a run holds a few files open
// for every file of a batch. The programs call it once at start; failures are ignored.
void raiseOpenFileLimit() noexcept;
// How many files the process may hold open (a large number when there is no limit).
std::size_t openFileLimit() noexcept;

} // namespace morvel
