#pragma once
// Argument errors of native bindings, and the names of types they print.
// Positions count from 1. The texts are built only when an error is raised.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "value/any.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
// The name a value holding a T reports as its type: its script type name, or
// the demangled native name where it has none.
template <typename T>
std::string value_type_name() {
    return cxx_demangle(kind_traits<T>::type_name());
}

// The demangled native name of T.
template <typename T>
std::string native_type_name() {
    return cxx_demangle(typeid(T).name());
}

// The name printed for a native parameter: a parameter taken by reference
// always prints the native name of the referred type.
template <typename Arg>
std::string parameter_type_name() {
    if constexpr (std::is_reference_v<Arg>)
        return native_type_name<std::remove_cvref_t<Arg>>();
    else
        return value_type_name<std::remove_cv_t<Arg>>();
}

// "Wrong size of the arguments. Expected N, provided M"
[[noreturn]] void throw_wrong_size(std::size_t expected, std::size_t provided);
// "Invalid Argument. At P. Expected E, provided T"
[[noreturn]] void throw_invalid_argument(std::size_t position, std::string const& expected, any const& provided);
// "Invalid Argument. At P. Expected E, compatible with S, provided T"
[[noreturn]] void throw_invalid_argument(std::size_t position, std::string const& expected,
                                         std::string const& compatible, any const& provided);
// "Type Conversion Failed. At P. Expected E, provided S"
[[noreturn]] void throw_conversion_failed(std::size_t position, std::string const& expected,
                                          std::string const& provided);

// Arguments of the right type that cannot be used. They raise script
// exceptions (tn::lang_error), which a script's try catches.
// "Invalid Argument. At P. Expected E"
[[noreturn]] void throw_unusable_argument(std::size_t position, std::string const& expected);

// The text, when it reaches the system whole as a C string (a path, a
// command, a URL...); one holding a NUL byte would be cut there, so it raises
// "Invalid Argument. At P. Expected text without a NUL byte".
std::string const& system_text(std::string const& text, std::size_t position);

// A count of items of `each` bytes. One below 0, above `largest` or beyond
// the machine's memory cannot be meant: it raises an argument error ("a
// count of 0 or more", "a count up to N", "a count that fits in memory")
// before anything is made.
std::size_t checked_count(tn::numeric const& count, std::size_t position, std::size_t each,
                          std::size_t largest = static_cast<std::size_t>(-1));
}  // namespace tn_impl
