// Streams one file through the password transform into a temporary beside its destination.
#pragma once

#include "core/cipher/Key.h"

#include <cstdint>
#include <string>

namespace morvel {

// Block size of the streaming loop: large enough for few system calls, small enough to
// stay in the CPU caches (measured by the benchmark). A multiple of 4, the key period.
inline constexpr std::size_t kTransformBlock = 256 * 1024;

// What a transform reports while it works and asks whether to stop.
class TransformObserver {
public:
    virtual ~TransformObserver() = default;
    virtual void bytesDone(std::uint64_t /*bytes*/) {}
    virtual bool cancelRequested() { return false; }
};

struct TransformOptions {
    bool openSourceForWriting = true; // the source must also be writable, as the window demands
    bool replaceExisting = true;      // an existing destination is replaced; otherwise code 183
    bool syncNow = true;              // make the temporary durable before returning
    bool namesResolved = false;       // the caller already matched both names (see NameIndex)
};

// A transformed file waiting in its temporary until it takes the destination's name.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(std::string temp, std::string dest)
        : temp_(std::move(temp))
        , dest_(std::move(dest))
    {
    }
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    ~PendingFile(); // removes a temporary that was never committed

    const std::string& temp() const noexcept { return temp_; }
    const std::string& dest() const noexcept { return dest_; }
    // How many bytes the temporary holds.
    std::uint64_t bytes() const noexcept { return bytes_; }
    void setBytes(std::uint64_t bytes) noexcept { bytes_ = bytes; }
    // Renames the temporary over the destination (replacing an existing one).
    void commit();
    void discard() noexcept;

private:
    std::string temp_;
    std::string dest_;
    std::uint64_t bytes_ = 0;
};

// The marker in the names of temporaries, so leftovers can be recognised.
inline constexpr const char* kTempMarker = ".morvel-tmp.";

// Transforms `source` into a temporary in the destination's directory. The source is
// never changed. An existing read-only destination is refused (code 5) and a destination
// that is the source itself is refused, both before anything is written.
PendingFile transformToTemporary(const std::string& source, const std::string& dest, const Key& key,
                                 const TransformOptions& options, TransformObserver* observer = nullptr);

// The whole transform of one file: temporary, durable, renamed into place.
void transformFile(const std::string& source, const std::string& dest, const Key& key,
                   const TransformOptions& options = {}, TransformObserver* observer = nullptr);

} // namespace morvel
