#pragma once
// Byte-string helpers of the library: character classes and case mapping of
// the "C" locale (bytes at or above 0x80 belong to no class and keep their
// case), trimming, positions taken from script numbers, and the text that a
// value contributes to a string.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "value/numeric.hpp"

namespace tn_impl {
class any;
}

namespace tn_impl::text {
inline bool is_ascii(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// The standard classification of an ASCII byte; false for every other byte.
template <int (*Class)(int)>
bool in_class(char c) noexcept {
    return is_ascii(c) && Class(static_cast<unsigned char>(c)) != 0;
}

inline char to_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char to_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

// White space (space, \t, \n, \v, \f, \r) or a control byte (0 to 31, 127).
inline bool is_space_or_control(char c) noexcept { return (c >= 0 && c <= ' ') || c == 127; }
// The text without leading and trailing white space and control bytes.
std::string_view trim(std::string_view text) noexcept;

// A position or count from a script number: the integer, or the floating
// value truncated toward zero, taken as unsigned, so a negative one lies
// beyond every end. A number without a 64-bit integer form raises
// qel::error "E000M".
inline std::size_t to_position(tn::numeric const& number) { return static_cast<std::size_t>(number.to_integer()); }

// The standard out-of-range error of a position outside a string.
[[noreturn]] void throw_out_of_range();
// Raises the out-of-range error unless position <= text.size().
inline void check_position(std::string const& text, std::size_t position) {
    if (position > text.size()) throw_out_of_range();
}

// Appends what the value contributes to a string: a string its bytes, a
// character itself, anything else its printed form ("Null" when empty).
void append_text(std::string& out, any const& value);
// The same text alone.
std::string text_of(any const& value);
}  // namespace tn_impl::text
