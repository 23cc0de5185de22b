// The password check of a whole run in one pass: the files' beginnings are read and judged a batch
// at a time in list order (name order for the window's field), on the calling thread and one more,
// so one batch's reads are in flight while the other's are judged.
#pragma once

#include "core/run/PasswordScreen.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace morvel {

struct ScreenProgress {
    std::atomic<std::size_t> judged{0}; // items whose beginning has been judged, in list order's batches
    std::atomic<bool> cancel{false};    // set by another thread: stop between two batches
    std::function<void()> afterBatch;   // called after each batch, on the thread that judged it
};

// Judges every item of `items` as screenPasswords does and returns the misfits in item order;
// nothing when `progress` was cancelled. Changes nothing.
std::optional<std::vector<PasswordMisfit>> screenInBatches(const RunList& items, const Key& key,
                                                           ScreenProgress* progress = nullptr);

} // namespace morvel
