#pragma once
// The standard library reads the number of a back-reference or of a "{m,n}"
// repeat into a long without checking for overflow, then narrows it to an
// int: "\99999999999999999999" overflows, and "a{4294967296}" silently means
// "a{0}". Any number above `count_limit` already fails to compile (there are
// never that many groups, and that many repeats exceed the library's limit on
// states), so such numbers are lowered to `count_limit` before compiling: the
// library then raises its own error for them.
#include <cstddef>
#include <optional>
#include <string>

namespace tn_regex {
inline constexpr unsigned long count_limit = 100001;

namespace detail {
template <typename Ch>
bool is_digit(Ch c) noexcept {
    return c >= Ch('0') && c <= Ch('9');
}

// Lowers the digits starting at `at` to `count_limit` when they exceed it;
// returns where the digits end.
template <typename Ch>
std::size_t bound_number(std::basic_string<Ch> const& pattern, std::size_t at,
                         std::optional<std::basic_string<Ch>>& bounded, std::size_t& shift) {
    std::size_t end = at;
    unsigned long value = 0;
    for (; end < pattern.size() && is_digit(pattern[end]); ++end) {
        if (value <= count_limit) value = value * 10 + static_cast<unsigned long>(pattern[end] - Ch('0'));
    }
    if (value > count_limit) {
        if (!bounded) bounded.emplace(pattern);
        std::string const limit = std::to_string(count_limit);
        bounded->replace(at - shift, end - at, std::basic_string<Ch>(limit.begin(), limit.end()));
        shift += (end - at) - limit.size();
    }
    return end;
}
}  // namespace detail

// The pattern with its over-large numbers lowered, or nothing when it has
// none. Follows the library's ECMAScript scanner: a number is read after a
// backslash (but "\0" is NUL) and inside a "{...}" outside brackets; where
// the scanner would fail first, what follows does not matter.
template <typename Ch>
std::optional<std::basic_string<Ch>> bounded_counts(std::basic_string<Ch> const& pattern) {
    std::optional<std::basic_string<Ch>> bounded;
    std::size_t shift = 0;  // how much shorter `bounded` is so far
    bool in_bracket = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        Ch const c = pattern[i++];
        if (c == Ch('\\')) {
            if (i == pattern.size()) break;
            if (detail::is_digit(pattern[i]) && pattern[i] != Ch('0')) {  // "\0" is NUL
                i = detail::bound_number(pattern, i, bounded, shift);
            } else {
                i += pattern[i] == Ch('c') ? 2 : 1;  // "\cX" takes its letter too
            }
        } else if (in_bracket) {
            if (c == Ch(']')) {
                in_bracket = false;
            } else if (c == Ch('[') && i < pattern.size() &&
                       (pattern[i] == Ch(':') || pattern[i] == Ch('.') || pattern[i] == Ch('='))) {
                // "[:name:]" and its kin run to their own closing pair.
                Ch const kind = pattern[i++];
                while (i < pattern.size() && !(pattern[i] == kind && i + 1 < pattern.size() && pattern[i + 1] == Ch(']')))
                    ++i;
                i += 2;
            }
        } else if (c == Ch('[')) {
            in_bracket = true;
        } else if (c == Ch('{')) {
            i = detail::bound_number(pattern, i, bounded, shift);
            if (i < pattern.size() && pattern[i] == Ch(',')) i = detail::bound_number(pattern, i + 1, bounded, shift);
        }
    }
    return bounded;
}
}  // namespace tn_regex
