#pragma once
// The member namespace of numbers. The conversions change the number they
// are called on and return a copy of it.
#include "value/numeric.hpp"

namespace tn_impl::number_tn_ext {
void init();

bool is_integer(tn::numeric const& n);
bool is_float(tn::numeric const& n);
// A number without a 64-bit integer form raises qel::error "E000M" and is
// left as it was.
tn::numeric& ntoi(tn::numeric& n);
tn::numeric& ntof(tn::numeric& n);
}  // namespace tn_impl::number_tn_ext
