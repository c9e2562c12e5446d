#pragma once
// Wrapping of a native result as a script value.
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "value/any.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"

namespace tn_impl {
// The value of a call that has no result: a new ordinary null.
inline any make_null_result() { return any::make<tn::pointer>(tn::null_pointer); }

// Turns a native result T into the script-facing result Script.
template <typename T, typename Script>
struct native_to_script;

template <>
struct native_to_script<int, tn::numeric> {
    static tn::numeric convert(int v) noexcept { return tn::numeric(v); }
};
template <>
struct native_to_script<unsigned int, tn::numeric> {
    static tn::numeric convert(unsigned int v) noexcept { return tn::numeric(v); }
};
// A count at or above 2^63 has no signed 64-bit form; it keeps its magnitude
// as a real number instead of wrapping to a negative integer.
template <>
struct native_to_script<unsigned long, tn::numeric> {
    static tn::numeric convert(unsigned long v) noexcept {
        if (v > static_cast<unsigned long>(std::numeric_limits<std::int64_t>::max()))
            return tn::numeric(static_cast<tn::numeric::float_type>(v));
        return tn::numeric(static_cast<std::int64_t>(v));
    }
};
template <>
struct native_to_script<double, tn::numeric> {
    static tn::numeric convert(double v) noexcept { return tn::numeric(v); }
};

// R is the native result type as declared (a reference result included),
// Script the script-facing one.
template <typename R, typename Script>
struct tni_result {
    using native_type = std::remove_cvref_t<R>;
    using script_type = std::remove_cvref_t<Script>;

    static any wrap(R&& result) {
        if constexpr (std::is_same_v<native_type, any>)
            return std::forward<R>(result);
        else if constexpr (std::is_same_v<native_type, script_type>)
            return any::make_constant<native_type>(std::forward<R>(result));
        else
            return any::make_constant<script_type>(native_to_script<native_type, script_type>::convert(result));
    }
};
}  // namespace tn_impl
