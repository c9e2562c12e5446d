/*
 * Ctrl+C is only recorded here, as a bit in the process context; code that later polls the bit
 * does the unwinding, outside the signal handler.
 */
#include "signals.hpp"

#include <signal.h>
#include <unistd.h>

#include "instance/process_context.hpp"
#include "instance/run_end.hpp"

namespace tn_dbg {
void signal_handler(int) {
    static constexpr char message[] = "Keyboard Interrupt (Ctrl+C Received)\n";
    // Only async-signal-safe calls: write(2) and a lock-free atomic or.
    [[maybe_unused]] ssize_t const written = ::write(STDOUT_FILENO, message, sizeof message - 1);
    tn::current_process->sigint_pending.fetch_or(tn::interrupt_requested);
}

void activate_sigint_handler() {
    struct sigaction action {};
    action.sa_handler = signal_handler;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, a blocked read(2) fails with EINTR.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}
}  // namespace tn_dbg
