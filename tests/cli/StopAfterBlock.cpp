// The tests' hook: after the block that MORVEL_STOP_AFTER_BLOCK names (counting from 1) the
// program stops itself with SIGSTOP, so a test can act while it is in the middle of a file
// and then let it go on with SIGCONT.
#include "cli/BlockHook.h"

#include <csignal>
#include <cstdlib>

namespace morvel::zak {

void afterBlock() noexcept
{
    static long blocks = 0;
    static const char* const stopAt = std::getenv("MORVEL_STOP_AFTER_BLOCK");
    if (stopAt && ++blocks == std::atol(stopAt))
        std::raise(SIGSTOP);
}

} // namespace morvel::zak
