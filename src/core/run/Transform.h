// Streams one planned file through the password transform into a locked temporary beside
// its destination, and puts the result in place.
#pragma once

#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/WriteBehind.h"
#include "core/run/RunPlan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

// Block size of the streaming loop, a multiple of 4 (the key period). Measured by the
// benchmark (--tune block): few system calls, and writes whose page-cache pages come quickly;
// 256 KiB and more were slower to write.
inline constexpr std::size_t kTransformBlock = 128 * 1024;
// Bytes of one write request; a block is written in several. The page cache backs a request
// with pages up to its size, and on a virtual machine whose memory goes back and forth to its
// host, fresh large pages come slowly: with 32 KiB requests a durable run of a big file took a
// third less time than with 128 KiB ones; 8 KiB and less cost more calls than they save
// (measured by the benchmark, --tune request).
inline constexpr std::size_t kWriteRequest = 32 * 1024;
static_assert(kTransformBlock % kWriteRequest == 0);

// What a transform reports while it works and asks whether to stop.
class TransformObserver {
public:
    virtual ~TransformObserver() = default;
    virtual void bytesDone(std::uint64_t /*bytes*/) {}
    virtual bool cancelRequested() { return false; }
};

struct TransformOptions {
    bool openSourceForWriting = true; // the source must also be writable, as the window demands
    bool replaceExisting = true;      // transformFile: an existing destination is replaced; otherwise code 183
    bool syncNow = true;              // make the temporary durable before returning
    std::uint64_t writeBehind = kWriteBehindWindow; // write-back window of the temporary; 0: none
    std::size_t writeRequest = kWriteRequest;       // 0: the whole block
};

// A transformed file in its temporary, waiting to take the destination's name. It holds the
// source and the temporary open and locked, so no other run works on either meanwhile.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    ~PendingFile(); // removes a temporary that was never committed

    const std::string& source() const noexcept { return source_.name(); }
    const std::string& temp() const noexcept { return temp_.name(); }
    const std::string& dest() const noexcept { return dest_; }
    std::uint64_t bytes() const noexcept { return bytes_; }

    // Makes the temporary's data durable (fdatasync).
    void sync() { temp_.sync(); }
    // Puts the temporary in place. A destination that appeared after planning is never
    // replaced (code 183), a planned one only while it is still the file planned.
    void commit();
    // Deletes the source, only while it is still the file that was read; otherwise both
    // files stay and the error says so. Returns the source, still open: its blocks are freed
    // only when it is closed, which may take long (see ClosingPool).
    [[nodiscard]] File removeSource();
    // Lets go of the source, which stays.
    void keepSource() noexcept;
    // Takes a committed counterpart away again while its name is still the file put there, so
    // the item is as it was before the run; false when it cannot be (it replaced a planned
    // file, or is no longer ours). The source stays.
    bool withdraw() noexcept;
    void discard() noexcept;

private:
    friend PendingFile transformToTemporary(const PlannedFile&, const Key&, const TransformOptions&,
                                            TransformObserver*);
    void replacePlanned();

    File source_;
    File temp_;
    std::string dest_;
    FileIdentity read_{};                  // the source as it was read
    std::optional<FileIdentity> replaces_; // the destination planned to be replaced
    FileIdentity written_{};               // the temporary, which commit puts in place
    std::uint64_t bytes_ = 0;
    bool committed_ = false;
};

// Transforms the planned source into a temporary in the destination's folder. The source is
// opened only when it is still the regular file planned and no other run holds it; it is
// never changed. A source written to while it is read is refused, and nothing is kept of it.
PendingFile transformToTemporary(const PlannedFile& file, const Key& key, const TransformOptions& options,
                                 TransformObserver* observer = nullptr);

// The whole transform of one file: planned, transformed, durable, put in place. The source stays.
void transformFile(const std::string& source, const std::string& dest, const Key& key,
                   const TransformOptions& options = {}, TransformObserver* observer = nullptr);

// The marker in the names of temporaries: ".NAME.morvel-tmp.XXXXXX".
inline constexpr std::string_view kTempMarker = ".morvel-tmp.";
// True for a name this program gives its temporaries.
bool isTemporaryName(std::string_view name);
// Removes the temporaries in `dir` that no run holds any more (left by a run that was killed).
void removeAbandonedTemporaries(const std::string& dir) noexcept;

} // namespace morvel
