// Streams one planned file through the password transform into a locked temporary beside
// its destination, and puts the result in place.
#pragma once

#include "core/cipher/Key.h"
#include "core/fs/File.h"
#include "core/fs/TempFile.h"
#include "core/run/RunPlan.h"
#include "core/run/RunTuning.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace morvel {

// Block size of the streaming loop, a multiple of 4 (the key period). Measured by the
// benchmark (--tune block): few system calls, and writes whose page-cache pages come quickly;
// 256 KiB and more were slower to write.
inline constexpr std::size_t kTransformBlock = 128 * 1024;
static_assert(kTransformBlock % kWriteRequest == 0);

// What a transform reports while it works and asks whether to stop.
class TransformObserver {
public:
    virtual ~TransformObserver() = default;
    virtual void bytesDone(std::uint64_t /*bytes*/) {}
    virtual bool cancelRequested() { return false; }
};

struct TransformOptions {
    bool openSourceForWriting = true;        // the source must also be writable, as the window demands
    bool replaceExisting = true;             // transformFile: an existing destination is replaced; else AlreadyExists
    bool syncNow = true;                     // make the temporary durable before returning
    TemporaryLog* leftTemporaries = nullptr; // told of a temporary that cannot be removed when let go
};

// A transformed file in its temporary, waiting to take the destination's name. It holds the
// source and the temporary open and locked, so no other run works on either meanwhile; let go
// before it is put in place, the temporary goes.
class PendingFile {
public:
    const std::string& source() const noexcept { return source_.name(); }
    const std::string& temp() const noexcept { return temp_.path(); }
    const std::string& dest() const noexcept { return temp_.dest(); }
    // The folders the source and the counterpart are in, held.
    const std::shared_ptr<const Folder>& sourceFolder() const noexcept { return sourceFolder_; }
    const std::shared_ptr<const Folder>& destFolder() const noexcept { return temp_.folder(); }
    std::uint64_t bytes() const noexcept { return bytes_; }

    // Makes the temporary's data durable (fdatasync).
    void sync() { temp_.sync(); }
    // Puts the temporary in place. A destination that appeared after planning is never
    // replaced (AlreadyExists), a planned one only while it is still the file planned.
    void commit();
    // Deletes the source, only while it is still the file that was read; otherwise both
    // files stay and the error says so. Returns the source, still open: its blocks are freed
    // only when it is closed, which may take long (see ClosingPool).
    [[nodiscard]] File removeSource();
    // Lets go of the source, which stays.
    void keepSource() noexcept;
    // Takes a committed counterpart away again while its name is still the file put there, so
    // the item is as it was before the run; says what it could not take away. The source stays.
    [[nodiscard]] Withdrawal withdraw() noexcept;
    // The file it replaces is its source: the file is rewritten under its own name.
    bool inPlace() const noexcept;

private:
    // Gives up the source's read lease and lets go of it.
    void releaseSource() noexcept;

    friend PendingFile transformToTemporary(const PlannedFile&, const Key&, const TransformOptions&, TransformObserver*,
                                            const RunTuning&);

    File source_;
    std::shared_ptr<const Folder> sourceFolder_;
    std::string sourceName_;
    TempFile temp_;
    FileIdentity read_{};                  // the source as it was read
    bool leased_ = false;                  // in place: source_ holds a read lease (takeReadLease)
    std::optional<FileIdentity> replaces_; // the destination planned to be replaced
    std::uint64_t bytes_ = 0;
};

// Transforms the planned source into a temporary in the destination's folder. The source is
// opened only when it is still the regular file planned and no other run holds it; it is
// never changed. A source written to while it is read is refused, and nothing is kept of it.
PendingFile transformToTemporary(const PlannedFile& file, const Key& key, const TransformOptions& options,
                                 TransformObserver* observer = nullptr, const RunTuning& tuning = {});

// The whole transform of one file: planned, transformed, durable, put in place. The source stays.
void transformFile(const std::string& source, const std::string& dest, const Key& key,
                   const TransformOptions& options = {}, TransformObserver* observer = nullptr,
                   const RunTuning& tuning = {});

} // namespace morvel
