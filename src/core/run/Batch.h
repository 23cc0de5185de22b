// Files of a run transformed into their temporaries, waiting to be made durable and put in
// place together: many small files cost one sync instead of one each.
#pragma once

#include "core/run/Transform.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvel {

struct StagedFile {
    std::size_t index; // the item of the run
    PendingFile file;
    bool durable = false; // made durable on its own already
};

class Batch {
public:
    // A batch of at most `files` files, fewer when the process may not hold that many open,
    // that is full once it holds `bytes` bytes.
    Batch(std::size_t files, std::uint64_t bytes) noexcept;

    void add(std::size_t index, PendingFile file, bool durable);
    bool empty() const noexcept { return files_.empty(); }
    bool full() const noexcept { return files_.size() >= mostFiles_ || bytes_ >= mostBytes_; }
    // The first item of the batch; it must not be empty.
    std::size_t firstIndex() const noexcept { return files_.front().index; }

    // Makes the temporaries that are not durable yet durable. Many small files, which nothing
    // has started to write back, take one syncfs per file system when there are at least
    // `syncfsFrom` of them; otherwise each gets an fdatasync.
    void makeDurable(std::size_t syncfsFrom);
    // Hands the files over and starts an empty batch.
    std::vector<StagedFile> take() noexcept;
    // Lets go of the files: their temporaries go, and their items stay untouched.
    void clear() noexcept;

private:
    std::vector<StagedFile> files_;
    std::uint64_t bytes_ = 0;
    std::size_t mostFiles_;
    std::uint64_t mostBytes_;
};

} // namespace morvel
