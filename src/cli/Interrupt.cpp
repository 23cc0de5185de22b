#include "cli/Interrupt.h"

#include <csignal>

namespace morvel::zak {
namespace {

volatile std::sig_atomic_t g_signal = 0;

void onSignal(int sig)
{
    if (g_signal == 0)
        g_signal = sig;
}

} // namespace

void installInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep stdio and the file layer simple; waits for input use poll, which
    // returns on a signal anyway.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed pipe on stderr (progress) or stdout (cat) stops the run the same way instead of
    // killing it between two steps; the write itself fails with EPIPE and is let go.
    sigaction(SIGPIPE, &action, nullptr);
}

int interruptSignal() noexcept
{
    return g_signal;
}

int interruptExitCode() noexcept
{
    return 128 + (g_signal != 0 ? static_cast<int>(g_signal) : SIGINT);
}

} // namespace morvel::zak
