#pragma once
// Children dropped before they ended. Nobody waits for them any more, so a
// thread of the library reaps each one as soon as it ends; a child a caller
// still holds is never touched here.
#include <cstddef>

namespace orp_impl {
// Takes over the child `pid` of this process: reaped now if it has ended,
// else once it ends. Never blocks; a pid that is not our child is ignored.
void adopt_dropped(int pid) noexcept;

// Adopted children not yet reaped.
std::size_t dropped_pending();
}  // namespace orp_impl
