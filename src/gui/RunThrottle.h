// Test seam of the window's runs: slows them down so a test can watch one in progress.
// Included only by the run code and the tests.
#pragma once

#include <chrono>

namespace morvel::seams {

// Slows every block of a run's worker by `delay`, and its last phase by 25 times that; zero switches it off.
void setThrottle(std::chrono::milliseconds delay);

} // namespace morvel::seams
