#pragma once
#include <cstdint>

namespace tn_dbg {
// Whole milliseconds on the steady clock since the first call, which
// returns 0.
std::int64_t time();
}  // namespace tn_dbg
