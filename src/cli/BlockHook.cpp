#include "cli/BlockHook.h"

namespace morvel::zak {

void afterBlock() noexcept {}

} // namespace morvel::zak
