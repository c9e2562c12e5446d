/*
 * Takes one steady-clock reading during static initialization, unaffected by wall-clock changes.
 */
#include "library/clock.hpp"

namespace qel::timer {
std::chrono::steady_clock::time_point const m_timer = std::chrono::steady_clock::now();
}  // namespace qel::timer
