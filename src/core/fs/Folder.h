// A folder held open. Every step of a run names a file by a held folder and one name (the
// *at() calls), never by a path: a folder swapped for a link or renamed meanwhile cannot lead
// a run elsewhere.
#pragma once

#include "core/fs/FileIdentity.h"

#include <memory>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace morvel {

struct FolderName;

class Folder {
public:
    ~Folder();
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Opens the folder `path` ("" is the current folder), following links in it as the user
    // named it. Throws Error (a missing folder is InvalidFilename).
    static std::shared_ptr<const Folder> open(const std::string& path);
    // The same, refused with the true message when it is not the folder `expected` (recorded
    // when the run was planned or the folder was walked): it was swapped or renamed since.
    static std::shared_ptr<const Folder> open(const std::string& path, const FilePlace& expected);
    // Opens the folder of the path `path` and gives it with the path's last name: a file named by
    // a path is resolved once, and every step after names it by the held folder and that name.
    // Throws Error (a missing folder is InvalidFilename).
    static FolderName openParentOf(const std::string& path);
    // Opens the subfolder `name`, never through a symbolic link. Returns nullptr with errno set
    // (ELOOP or ENOTDIR for a link) when it cannot.
    std::shared_ptr<const Folder> openChild(const std::string& name) const noexcept;

    int handle() const noexcept { return fd_; }
    // The folder as the user's path spells it, for messages: "" or ending in "/".
    const std::string& path() const noexcept { return path_; }
    FilePlace place() const noexcept { return place_; }
    // The path of `name` in it, for messages.
    std::string pathOf(std::string_view name) const;

    // Opens the file `name` itself: never through a link, never blocking on a FIFO, never taking
    // a terminal. Returns the descriptor, or -1 with errno set.
    int openFile(const std::string& name, int flags, mode_t mode = 0) const noexcept;
    // The status of what `name` is, not of a link's target. Returns 0 or the errno.
    int status(const std::string& name, struct stat& st) const noexcept;
    // Deletes the name. Returns 0 or the errno (the fault seam's first).
    int remove(const std::string& name) const noexcept;
    // Makes its entries (new names, renames, deletions) durable. Throws Error.
    void sync() const;
    // True where names that differ only in case name one file: FAT and exFAT, a folder with the
    // casefold attribute (ext4, f2fs), and a FUSE server (exfat-fuse, fusefat) that finds the
    // file `present` under another spelling its listing does not have. Elsewhere names are exact.
    bool foldsCase(const std::string& present) const noexcept;

private:
    Folder(int fd, std::string path, FilePlace place) noexcept
        : fd_(fd)
        , path_(std::move(path))
        , place_(place)
    {
    }

    int fd_;
    std::string path_;
    FilePlace place_;
};

// A file named by its held folder and one name.
struct FolderName {
    std::shared_ptr<const Folder> folder;
    std::string name;
};

// Orders held folders by their paths, so what is done folder by folder comes in one order.
struct ByFolderPath {
    bool operator()(const Folder* a, const Folder* b) const noexcept
    {
        return a->path() != b->path() ? a->path() < b->path() : a < b;
    }
};

// Throws the refusal for the folder `path`, which is not the folder it was when the run was
// planned (swapped for a link, renamed, replaced).
[[noreturn]] void throwFolderChanged(const std::string& path);

} // namespace morvel
