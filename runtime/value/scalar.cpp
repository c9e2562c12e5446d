// Holder operations of the scalar kinds: number, character, string, pointer
// and range.
#include <string>

#include "value/any.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"
#include "value/range.hpp"
#include "value/stack_guard.hpp"

namespace tn_impl {
long long kind_traits<tn::numeric>::to_integer(tn::numeric const& value) { return value.to_integer(); }
std::string kind_traits<tn::numeric>::to_string(tn::numeric const& value) { return value.to_string(); }
std::size_t kind_traits<tn::numeric>::hash(tn::numeric const& value) { return value.hash(); }
ext_ptr const& kind_traits<tn::numeric>::ext() { return number_ext; }

ext_ptr const& kind_traits<char>::ext() { return char_ext; }

// Only a text of ASCII digits converts; no sign, space or point.
long long kind_traits<std::string>::to_integer(std::string const& text) {
    for (char c : text)
        if (c < '0' || c > '9') throw tn::runtime_error("Wrong literal format.");
    return std::stoll(text);
}
ext_ptr const& kind_traits<std::string>::ext() { return string_ext; }

bool kind_traits<tn::pointer>::equal(void const*, void const*, tn::pointer const& a, tn::pointer const& b) {
    return a.target().get_proxy() == b.target().get_proxy();
}

std::string kind_traits<tn::pointer>::to_string(tn::pointer const& value) {
    if (value.is_null()) return "null";
    // A pointer may reach itself through its target.
    check_native_stack();
    return "tn::pointer => " + value.target().to_string();
}

std::string kind_traits<tn::range_type>::to_string(tn::range_type const& range) {
    static char const empty[] = "tn::range => {}";
    // A step that does not move towards end would never finish the walk.
    if (range.begin == range.end || range.step <= tn::numeric(0)) return empty;
    std::string text = "tn::range => {";
    bool any_element = false;
    for (tn::numeric current = range.begin; current < range.end;) {
        text += current.to_string();
        text += ", ";
        any_element = true;
        tn::numeric next = current + range.step;
        // A floating step too small to change the element never reaches end.
        if (next == current) return empty;
        // An integer sum wrapped past the 64-bit range: the true next element
        // lies beyond end.
        if (next < current) break;
        current = next;
    }
    if (!any_element) return empty;
    text.resize(text.size() - 2);
    text += '}';
    return text;
}
}  // namespace tn_impl
