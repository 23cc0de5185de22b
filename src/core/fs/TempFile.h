// A temporary counterpart: created beside its destination under a name of its own, written,
// then given the destination's name in one step, or taken away again. Until it has the
// destination's name it is removed when let go.
#pragma once

#include "core/fs/File.h"
#include "core/fs/FileIdentity.h"
#include "core/fs/Folder.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace morvel {

// The marker in the names of temporaries: ".NAME.morvel-tmp.XXXXXX".
inline constexpr std::string_view kTempMarker = ".morvel-tmp.";
// The path pattern of the temporaries of `dest`: ".NAME.morvel-tmp.XXXXXX" beside it.
std::string temporaryPattern(const std::string& dest);
// True for a name this program gives its temporaries.
bool isTemporaryName(std::string_view name);
// Removes the temporaries in `folder` that no run holds any more (left by a run that was
// killed), but only those whose data provably exists elsewhere: the name it was made for holds
// the file, or the file it is being made from is still there. A whole version of a file (one
// rewritten in place, or an old one stepped aside) whose name is free is given that name back.
// Says which it had to keep (their paths), as they may be the only copy of their data.
struct TemporaryCleanup {
    std::vector<std::string> kept;
    bool changed = false; // a temporary was removed or given its name back
};
TemporaryCleanup removeAbandonedTemporaries(const Folder& folder) noexcept;

// The temporaries a run could not take away again (a disk turned read-only under it), gathered
// from every thread of the run, so its message can say what is left and where.
class TemporaryLog {
public:
    void add(std::string path) noexcept;
    std::vector<std::string> take();

private:
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

// Refuses ("File access denied") to replace the existing file `name` in `folder` of mode `mode`
// unless the user may write it, as the effective ids say; a file without write bits is read-only
// whoever runs the program.
void requireMayReplace(const Folder& folder, const std::string& name, mode_t mode);

// What TempFile::withdraw did.
enum class Withdrawal {
    Done,     // nothing of it is left under the destination's name (or it never had the name)
    Replaced, // it replaced a planned file where the old one could not be kept aside: it stays
    Changed,  // the destination's name holds another file now, which is left alone
    Failed,   // it could not be removed: it stays
};

class TempFile {
public:
    TempFile() = default;
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile(); // removes a temporary that never took the destination's name

    // Creates an exclusive temporary beside `dest`, named after it and locked before anything
    // is written, so a run that cleans up after a killed one never takes it for abandoned. It
    // gets the permissions of the file whose status is `like`, never wider; given that file
    // open as `likeFd`, also its access ACL (in place of what a folder's default ACL would
    // grant) and its user.* attributes.
    // `whole`: it is the file rewritten in place, complete before it takes the name (the
    // clean-up after a crash may then give it the name).
    // A temporary that cannot be removed when let go is told to `log`, which must outlive it.
    static TempFile create(std::shared_ptr<const Folder> folder, std::string destName, const struct stat& like,
                           int likeFd = -1, bool whole = false, TemporaryLog* log = nullptr);

    // Paths for messages; every step names the files by the folder and a name.
    const std::string& path() const noexcept { return file_.name(); }
    const std::string& dest() const noexcept { return dest_; }
    const std::shared_ptr<const Folder>& folder() const noexcept { return folder_; }
    // The open temporary, to write to.
    File& file() noexcept { return file_; }
    // Makes its data durable (fdatasync).
    void sync() { file_.sync(); }
    // Gives it the access and modification times of the file whose status is `like`, once it
    // is written; they are given again when it takes its name if the file system has changed
    // them meanwhile (a FUSE FAT server does, on the rename). Both times are set: FUSE servers
    // built on libfuse 2 drop a modification time that comes alone.
    void setTimes(const struct stat& like) noexcept;

    // Gives it the destination's name; a file that has the name meanwhile is never replaced
    // (AlreadyExists).
    void commit();
    // Gives it the destination's name in place of the file `planned`, only while the name is
    // still that file, unchanged, and no other run holds it. The planned file stays, locked,
    // under the temporary's name until this is let go, so withdraw can bring it back. When the
    // destination has gone meanwhile, nothing is replaced: it is a commit. `leaseFd`, when not
    // -1, holds a read lease on the planned file (takeReadLease): broken before the planned file
    // left the name, the swap is undone as for a file changed.
    void replace(const FileIdentity& planned, int leaseFd = -1);
    // Takes the destination's name away again while it is still this file, so the destination
    // is as it was before (a replaced file comes back); says what it could not take away.
    [[nodiscard]] Withdrawal withdraw() noexcept;

private:
    // A new name for a whole version of the file, in its folder.
    std::string freshName() const;
    enum class State { None, Written, Named, Replaced };
    void discard() noexcept;
    // Throws the error that tells the temporary was deleted by another program, if it was.
    void throwIfVanished() const;
    Withdrawal restore() noexcept;
    // Named now: lets go of the open file, with the times setTimes gave it.
    void closeNamed() noexcept;

    std::shared_ptr<const Folder> folder_;
    std::string tempName_;
    std::string destName_;
    File file_;
    File replaced_; // the planned file it replaced, kept aside under path() until let go
    std::string dest_;
    FileIdentity identity_{};
    std::optional<std::pair<timespec, timespec>> times_; // access, modification
    bool whole_ = false;                                 // the file itself, rewritten in place
    TemporaryLog* log_ = nullptr;
    State state_ = State::None;
};

} // namespace morvel
