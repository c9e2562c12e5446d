#pragma once
// The library's clock epoch: a steady-clock time point taken when this
// runtime copy is loaded. runtime.time counts milliseconds from it.
#include <chrono>

namespace qel::timer {
extern std::chrono::steady_clock::time_point const m_timer;
}  // namespace qel::timer
