#pragma once
// The steady-clock epoch of this runtime copy, taken when the copy is loaded;
// the runtime namespace's clock counts from it.
#include <chrono>

namespace qel::timer {
extern std::chrono::steady_clock::time_point const m_timer;
}  // namespace qel::timer
