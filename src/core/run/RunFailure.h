// Why a run stopped early, or did not start: captured once, where it happened, as data.
#pragma once

#include "core/text/Error.h"

#include <cstddef>
#include <string>
#include <vector>

namespace morvel {

// The error (code, text, whether the user stopped the run) and what it means for the files.
struct RunFailure : ErrorReport {
    std::size_t index = 0; // the item the run stopped at
    bool bothKept = false; // that item's counterpart is in place, and its source stayed
    // Counterparts of later items that had been put in place and could not be taken away
    // again; their sources stayed.
    std::vector<std::string> left;
    // Temporaries of the run that could not be removed (their paths).
    std::vector<std::string> temporariesLeft;
};

// The error being handled, as the failure of item `index`; call it only inside a catch block.
inline RunFailure currentFailure(std::size_t index) noexcept
{
    RunFailure failure;
    static_cast<ErrorReport&>(failure) = currentError();
    failure.index = index;
    return failure;
}

} // namespace morvel
