#include "signals.hpp"

#include <signal.h>
#include <unistd.h>

#include "instance/process_context.hpp"

namespace tn_dbg {
void signal_handler(int) {
    static constexpr char message[] = "Keyboard Interrupt (Ctrl+C Received)\n";
    // Only async-signal-safe calls: write(2) and an atomic exchange.
    [[maybe_unused]] ssize_t const written = ::write(STDOUT_FILENO, message, sizeof message - 1);
    tn::current_process->sigint_pending.exchange(1);
}

void activate_sigint_handler() {
    struct sigaction action {};
    action.sa_handler = signal_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}
}  // namespace tn_dbg
