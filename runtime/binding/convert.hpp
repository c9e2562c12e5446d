#pragma once
// Conversion of one script argument to one native parameter.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>

#include "binding/argument_error.hpp"
#include "value/any.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"

namespace tn_impl {
// Reads a script-facing value of type Script as the native parameter Arg.
template <typename Arg, typename Script>
struct script_to_native;

// Numbers: an integer gives its low bits, a real is truncated toward zero;
// a real without a 64-bit integer form raises qel::error "E000M".
template <>
struct script_to_native<int, tn::numeric> {
    static int convert(tn::numeric const& n) { return static_cast<int>(n.to_integer()); }
};
template <>
struct script_to_native<unsigned int, tn::numeric> {
    static unsigned int convert(tn::numeric const& n) { return static_cast<unsigned int>(n.to_integer()); }
};
template <>
struct script_to_native<long, tn::numeric> {
    static long convert(tn::numeric const& n) { return n.to_integer(); }
};
// A real as the double nearest the decimal it holds.
template <>
struct script_to_native<double, tn::numeric> {
    static double convert(tn::numeric const& n) { return tn::nearest_double(n.as_float()); }
};

// A shared pointer gives the object it points at; one that points at nothing
// has no object to give.
template <typename C>
struct script_to_native<C&, std::shared_ptr<C>> {
    static C& convert(std::shared_ptr<C> const& p) {
        if (p == nullptr) throw std::bad_cast();
        return *p;
    }
};

// Whether a native parameter may change its argument: a mutable reference,
// or a parameter type that declares writes_argument.
template <typename A, typename = void>
struct writes_parameter
    : std::bool_constant<std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>> {};
template <typename A>
struct writes_parameter<A, std::void_t<decltype(A::writes_argument)>> : std::bool_constant<A::writes_argument> {};

// Gives the held object for a parameter Arg: write access for a mutable
// reference (refusing a constant with "E000K"), read access otherwise.
template <typename Arg, typename Stored>
Arg held_argument(any& arg) {
    if constexpr (std::is_lvalue_reference_v<Arg> && !std::is_const_v<std::remove_reference_t<Arg>>)
        return arg.val<Stored>();
    else
        return arg.const_val<Stored>();
}

// Converts argument I for the native parameter Arg, whose script-facing type
// is Script; Stored is Arg without reference and const.
template <typename Arg, typename Script, typename Stored, std::size_t I>
struct try_convert_and_check {
    static_assert(!std::is_rvalue_reference_v<Arg>, "a native parameter is a value or an lvalue reference");

    static Arg convert(any& arg) {
        if constexpr (std::is_same_v<Stored, any>) {
            return arg;
        } else if constexpr (std::is_same_v<Script, Stored>) {
            if (!arg.holds<Stored>()) throw_invalid_argument(I + 1, parameter_type_name<Arg>(), arg);
            return held_argument<Arg, Stored>(arg);
        } else {
            if (arg.holds<Script>()) return from_script(arg);
            if (arg.holds<Stored>()) return held_argument<Arg, Stored>(arg);
            throw_invalid_argument(I + 1, parameter_type_name<Arg>(), value_type_name<Script>(), arg);
        }
    }

private:
    static Arg from_script(any& arg) {
        try {
            return script_to_native<Arg, Script>::convert(arg.const_val<Script>());
        } catch (qel::error const&) {
            throw;  // a number without an integer form reports itself
        } catch (...) {
            throw_conversion_failed(I + 1, parameter_type_name<Arg>(), value_type_name<Script>());
        }
    }
};
}  // namespace tn_impl
