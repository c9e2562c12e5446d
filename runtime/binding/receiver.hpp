#pragma once
// A container parameter that also gives the native the script value holding
// the container, for results that must keep that value alive (iterators)
// and to find the container again once script code has run.
// It is taken mutable: a constant container is refused with "E000K", and a
// value of another type reports the container's native type name.
#include <cstddef>

#include "binding/convert.hpp"
#include "value/callout.hpp"

namespace tn_impl {
template <typename T>
struct receiver {
    static constexpr bool writes_argument = true;
    any& value;
    T& object;

    // The container as the value holds it now. Script code that ran since
    // the call began may have given the value another holder (an
    // assignment), so a native that calls out reads `object` only before.
    // A value that holds no such container now, or only a constant one,
    // raises the script exception of value/callout.hpp.
    T& current() const { return held_now<T>(value); }
    // The container after a step that may have run script code (looked up
    // again) or surely did not (`object`).
    T& after(bool called_out) const { return called_out ? current() : object; }
};

template <typename T, std::size_t I>
struct try_convert_and_check<receiver<T>, receiver<T>, receiver<T>, I> {
    static receiver<T> convert(any& arg) {
        if (!arg.holds<T>()) throw_invalid_argument(I + 1, native_type_name<T>(), arg);
        return {arg, arg.val<T>()};
    }
};
}  // namespace tn_impl
