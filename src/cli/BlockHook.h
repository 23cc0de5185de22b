// A hook after every block a run has written, for tests that must catch the program in the
// middle of a file. The program links an empty one; a test build links one that stops.
#pragma once

namespace morvel::zak {

void afterBlock() noexcept;

} // namespace morvel::zak
