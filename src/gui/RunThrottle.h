// Test seam of the window's runs: slows them down so a test can watch one in progress.
// Included only by the run code and the tests.
#pragma once

#include <chrono>
#include <functional>

namespace morvel::seams {

// Slows every block of a run's worker by `delay`, and its last phase by 25 times that; zero switches it off.
void setThrottle(std::chrono::milliseconds delay);
// Calls `hold` on the run's worker once every file is transformed, before the last phase begins: the gap
// in which a click on "Anuluj" can no longer stop anything. An empty function: no hold.
void setHoldBeforeLastPhase(std::function<void()> hold);
// Calls `hold` on the run's worker before it plans the run.
void setHoldBeforePlanning(std::function<void()> hold);

} // namespace morvel::seams
