#pragma once
// The member namespace of characters: classes and case mapping of the "C"
// locale (bytes at or above 0x80 are in no class and keep their case) and
// conversions between a character and its code.
#include "value/numeric.hpp"

namespace tn_impl::char_tn_ext {
void init();

tn::numeric to_ascii(char c);
// The character with the code 0 to 255; any other code raises tn::lang_error
// "Out of range.", a number without a 64-bit integer form qel::error "E000M".
char from_ascii(tn::numeric const& code);
}  // namespace tn_impl::char_tn_ext
