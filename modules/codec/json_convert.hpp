#pragma once
// Conversions between script values and JSON values.
#include <json/value.h>

#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tni_root_namespace::json {
// null, numbers (integers as 64-bit, whole numbers in [2^63, 2^64) as
// unsigned 64-bit, other reals as the double nearest their decimal), strings,
// booleans, arrays and hash maps with string keys (another key raises
// tn::lang_error "Only support string key in map."); any other value becomes
// the string of its printed text.
Json::Value from_var(tn_impl::any const& value);
// The other way: null, numbers, strings, booleans, arrays, and objects as
// hash maps with string keys; every value made is new.
tn_impl::any to_var(Json::Value const& value);
// A JSON real as a script number: the number that the double's shortest
// round-trip decimal text denotes, so that 0.1 read from JSON equals the
// script's 0.1.
tn::numeric real_to_number(double real);
// A JSON value as a real script number: an integer exactly (a long double
// holds all 64 bits), a real as real_to_number gives it, anything else as
// the library converts it.
tn::numeric as_real(Json::Value const& value);
}  // namespace tni_root_namespace::json
