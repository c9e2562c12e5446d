#pragma once
// Argument errors of native bindings, and the names of types they print.
// Positions count from 1. The texts are built only when an error is raised.
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "value/any.hpp"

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
}  // namespace tn_impl
