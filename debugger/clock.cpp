/*
 * Measures time from an origin fixed by the first call, so readings are comparable within one
 * process only.
 */
#include "clock.hpp"

#include <chrono>

namespace tn_dbg {
std::int64_t time() {
    static auto const origin = std::chrono::steady_clock::now();
    auto const elapsed = std::chrono::steady_clock::now() - origin;
    // Integer division drops the remainder: 1999999 nanoseconds give 1.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000;
}
}  // namespace tn_dbg
