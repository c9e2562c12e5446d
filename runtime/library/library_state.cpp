// The library's process-wide state, made when the runtime copy is loaded: the
// random source first, then the clock epoch. A random device that cannot be
// opened ends the process before any script runs.
#include "library/random_engine.hpp"
#include "library/timer.hpp"

namespace qel::random {
engine random_engine("/dev/urandom");
}  // namespace qel::random

namespace qel::timer {
std::chrono::steady_clock::time_point const m_timer = std::chrono::steady_clock::now();
}  // namespace qel::timer
