// Ctrl+C, SIGTERM and SIGPIPE (the reader of stderr or stdout went away) are only remembered:
// a run asks between blocks and stops cleanly, as after a cancel.
#pragma once

namespace morvel::zak {

void installInterruptHandlers();

// The signal that asked us to stop, or 0.
int interruptSignal() noexcept;

// The exit status for an interrupted program: 128 + the signal's number.
int interruptExitCode() noexcept;

} // namespace morvel::zak
