/*
 * Turns plain C++ values into the dynamic values the tests work on, and turns exceptions into text
 * that can be compared. Builders nest, since containers take values that other builders return.
 * Tests pass an action to the catching helper and compare its result with an expected text built
 * from an error code or message. The printing overload sits in the number type's own namespace so
 * that GoogleTest finds it by argument-dependent lookup.
 */
#pragma once
// Small helpers shared by the tests of the value core.
#include <exception>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "value/value.hpp"

namespace tn {
// Readable numbers in test failure messages.
inline void PrintTo(numeric const& value, std::ostream* out) {
    *out << value.to_string() << (value.is_integer() ? " (integer)" : " (floating)");
}
}  // namespace tn

namespace value_test {
using tn_impl::any;
using tn_impl::array_type;
using tn_impl::hash_map_type;
using tn_impl::hash_set_type;
using tn_impl::list_type;
using tn_impl::pair_type;

// The text of the exception an action raises, or "no error".
template <typename Action>
std::string thrown_text(Action&& action) {
    // Only exceptions derived from std::exception become text; anything else passes through to the
    // caller.
    try {
        std::forward<Action>(action)();
    } catch (std::exception const& e) {
        return e.what();
    }
    // Case tables use this exact string to mark success, so changing it breaks their comparisons.
    return "no error";
}

inline std::string qel_text(char const* code) { return std::string("Orvanta Error:") + code; }
inline std::string runtime_text(std::string const& message) { return "Runtime Error: " + message; }

inline any num(tn::numeric value) { return any(value); }
// Converts to std::string first, so the value holds a string and not a character pointer.
inline any str(char const* text) { return any(std::string(text)); }

inline any array_of(std::initializer_list<any> elements) { return any::make<array_type>(elements); }
inline any list_of(std::initializer_list<any> elements) { return any::make<list_type>(elements); }
inline any set_of(std::initializer_list<any> elements) { return any::make<hash_set_type>(elements); }
inline any map_of(std::initializer_list<std::pair<any const, any>> entries) { return any::make<hash_map_type>(entries); }
inline any pair_of(any first, any second) { return any::make<pair_type>(std::move(first), std::move(second)); }
inline any pointer_to(any target) { return any::make<tn::pointer>(std::move(target)); }
inline any range_of(tn::numeric begin, tn::numeric end, tn::numeric step = 1) {
    // Ranges are built as constants, unlike the values from the other builders here.
    return any::make_constant<tn::range_type>(begin, end, step);
}
}  // namespace value_test
