#pragma once
// What a breakpoint points at: a line number, a function value or the name
// of a function not defined yet. The value lives inside the target itself,
// in a holder built in place; replacing it destroys the old holder there and
// builds the new one in the same storage.
#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "value/any.hpp"

namespace variant_impl {
class base_holder {
public:
    virtual std::type_info const& type() const noexcept = 0;
    // Builds a copy of this holder in `storage`.
    virtual base_holder* copy_to(void* storage) const = 0;
    virtual ~base_holder() = default;
};

template <typename T>
class holder final : public base_holder {
public:
    explicit holder(T value) : value(std::move(value)) {}
    std::type_info const& type() const noexcept override { return typeid(T); }
    base_holder* copy_to(void* storage) const override { return ::new (storage) holder(value); }

    T value;
};
}  // namespace variant_impl

class breakpoint_target {
public:
    template <typename T>
    explicit breakpoint_target(T value) : mHolder(build(std::move(value))) {}
    breakpoint_target(breakpoint_target const& other) : mHolder(other.mHolder->copy_to(mStorage)) {}
    breakpoint_target& operator=(breakpoint_target const&) = delete;
    ~breakpoint_target() { mHolder->~base_holder(); }

    template <typename T>
    bool holds() const noexcept {
        return mHolder->type() == typeid(T);
    }

    // Raises std::logic_error "Type does not match." for another type.
    template <typename T>
    T const& get() const {
        if (!holds<T>()) throw std::logic_error("Type does not match.");
        return static_cast<variant_impl::holder<T> const*>(mHolder)->value;
    }

    template <typename T>
    void replace(T value) {
        // The copy was made with the argument; moving these types cannot fail.
        mHolder->~base_holder();
        mHolder = build(std::move(value));
    }

private:
    static constexpr std::size_t storage_size = std::max(
        {sizeof(variant_impl::holder<unsigned long>), sizeof(variant_impl::holder<tn_impl::any>),
         sizeof(variant_impl::holder<std::string>)});

    template <typename T>
    variant_impl::base_holder* build(T&& value) {
        using held = variant_impl::holder<std::decay_t<T>>;
        static_assert(sizeof(held) <= storage_size && alignof(held) <= alignof(std::max_align_t));
        return ::new (mStorage) held(std::forward<T>(value));
    }

    alignas(std::max_align_t) unsigned char mStorage[storage_size];
    variant_impl::base_holder* mHolder;
};
