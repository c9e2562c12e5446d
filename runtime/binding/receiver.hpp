#pragma once
// A container parameter that also gives the native the script value holding
// the container, for results that must keep that value alive (iterators).
// It is taken mutable: a constant container is refused with "E000K", and a
// value of another type reports the container's native type name.
#include <cstddef>
#include <typeinfo>

#include "binding/convert.hpp"

namespace tn_impl {
template <typename T>
struct receiver {
    static constexpr bool writes_argument = true;
    any& value;
    T& object;
};

template <typename T, std::size_t I>
struct try_convert_and_check<receiver<T>, receiver<T>, receiver<T>, I> {
    static receiver<T> convert(any& arg) {
        if (arg.type() != typeid(T)) throw_invalid_argument(I + 1, native_type_name<T>(), arg);
        return {arg, arg.val<T>()};
    }
};
}  // namespace tn_impl
