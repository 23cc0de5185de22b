// How runs and transforms go about their work: figures measured by the benchmark, which the
// benchmark and the tests vary. What a caller means by a run is in RunOptions, never here.
#pragma once

#include "core/fs/WriteBehind.h"
#include "core/run/ClosingPool.h"

#include <cstddef>
#include <cstdint>

namespace morvel {

// Bytes of one write request; a block is written in several. The page cache backs a request
// with pages up to its size, and on a virtual machine whose memory goes back and forth to its
// host, fresh large pages come slowly: with 32 KiB requests a durable run of a big file took a
// third less time than with 128 KiB ones; 8 KiB and less cost more calls than they save
// (measured by the benchmark, --tune request).
inline constexpr std::size_t kWriteRequest = 32 * 1024;

struct RunTuning {
    std::uint64_t writeBehind = kWriteBehindWindow; // write-back window of a temporary; 0: none
    std::size_t writeRequest = kWriteRequest;       // 0: the whole block
    // Files and bytes of a batch, made durable and put in place together. Fewer files when the
    // process may not hold that many open (see raiseOpenFileLimit).
    std::size_t batchFiles = 1000;
    std::uint64_t batchBytes = 256ull << 20;
    // A file at least this large is made durable on its own, with its fdatasync right after its
    // transform; smaller ones are made durable together, once per batch (measured by the benchmark).
    std::uint64_t syncAloneFrom = 64ull << 20;
    // A batch with at least this many small files (under kWriteBehindRest) is made durable with
    // one syncfs per file system; otherwise every file of it gets an fdatasync.
    std::size_t syncfsFrom = 16;
    // Threads that close the deleted sources; 0: each is closed as it is deleted.
    std::size_t closingThreads = kClosingThreads;
};

} // namespace morvel
