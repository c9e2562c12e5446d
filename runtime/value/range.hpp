#pragma once
// A range of numbers: begin, then each element plus step while it stays
// below end.
#include "value/numeric.hpp"

namespace tn {
class range_type {
public:
    constexpr range_type(numeric begin, numeric end, numeric step) noexcept
        : begin(begin), end(end), step(step) {}

    numeric begin;
    numeric end;
    numeric step;
};
}  // namespace tn
