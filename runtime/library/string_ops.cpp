/*
 * Maps case, trims, and turns script values into text for the string members. append_text and
 * text_of have to agree on the text of a value: the branches for strings, characters and integers
 * are shortcuts around to_string, so a change to a printed form has to keep them in step.
 */
#include "library/string_ops.hpp"

#include <charconv>
#include <stdexcept>

#include "value/any.hpp"

namespace tn_impl::text {
std::string to_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_lower(c);
    return result;
}

std::string to_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_upper(c);
    return result;
}

// The result points into the caller's text and must not outlive it. Text made only of blanks gives
// an empty view, as begin stops at end.
std::string_view trim(std::string_view text) noexcept {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space_or_control(text[begin])) ++begin;
    while (end > begin && is_space_or_control(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

void throw_out_of_range() { throw std::out_of_range("basic_string"); }

void append_text(std::string& out, any const& value) {
    if (value.holds<std::string>()) {
        out += value.const_val<std::string>();
    } else if (value.holds<char>()) {
        out += value.const_val<char>();
    } else if (value.holds<tn::numeric>() && value.const_val<tn::numeric>().is_integer()) {
        // An integer prints straight into the string, without a temporary.
        char digits[24];
        // A 64-bit integer takes at most 20 characters with its sign, so the buffer suffices and
        // the error code of to_chars needs no look.
        auto const end = std::to_chars(digits, digits + sizeof digits, value.const_val<tn::numeric>().raw_integer()).ptr;
        out.append(digits, end);
    } else {
        out += value.to_string();
    }
}

std::string text_of(any const& value) {
    if (value.holds<std::string>()) return value.const_val<std::string>();
    return value.to_string();
}
}  // namespace tn_impl::text
