/*
 * Gives numbers their type tests and their conversions between integer and floating form. A
 * conversion works in place on the number it receives and returns that same reference. Each
 * conversion is registered under a short and a long name.
 */
#include "library/number_ext.hpp"

#include "library/extensions.hpp"
#include "value/ext.hpp"

namespace tn_impl::number_tn_ext {
bool is_integer(tn::numeric const& n) { return n.is_integer(); }

bool is_float(tn::numeric const& n) { return n.is_float(); }

tn::numeric& ntoi(tn::numeric& n) {
    n.to_integer_form();
    return n;
}

tn::numeric& ntof(tn::numeric& n) {
    n.to_float_form();
    return n;
}

void init() {
    using kind = tn::callable::types;
    add_native(number_ext, "is_integer", &is_integer, kind::normal);
    add_native(number_ext, "is_float", &is_float, kind::normal);
    add_native(number_ext, "ntoi", &ntoi, kind::normal);
    add_native(number_ext, "to_integer", &ntoi, kind::normal);
    add_native(number_ext, "ntof", &ntof, kind::normal);
    add_native(number_ext, "to_float", &ntof, kind::normal);
}
}  // namespace tn_impl::number_tn_ext
