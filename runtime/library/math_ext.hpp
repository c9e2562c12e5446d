#pragma once
// The math namespace: elementary functions on the floating type, minimum and
// maximum, random numbers, and the nested namespace of constants.
#include "value/numeric.hpp"

namespace tn_impl::math_tn_ext {
void init();

// Both integers give an integer, anything else a floating result; on a tie
// or a NaN the first argument wins.
tn::numeric _min(tn::numeric const& a, tn::numeric const& b);
tn::numeric _max(tn::numeric const& a, tn::numeric const& b);
// Uniform over [a, b) (between b and a when b < a), two 32-bit draws.
tn::numeric rand(tn::numeric const& a, tn::numeric const& b);
// Uniform over the integers from a to b, both included; the bounds are taken
// in either order.
tn::numeric randint(tn::numeric const& a, tn::numeric const& b);
}  // namespace tn_impl::math_tn_ext
