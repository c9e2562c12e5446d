#pragma once
// The pointer value: it shares the proxy of its target, so the target's
// reference count includes the pointer. A pointer without a target is the
// script null.
#include <utility>

#include "value/any.hpp"

namespace tn {
class pointer {
public:
    constexpr pointer() noexcept = default;
    explicit pointer(tn_impl::any target) noexcept : mTarget(std::move(target)) {}

    tn_impl::any const& target() const noexcept { return mTarget; }
    tn_impl::any& target() noexcept { return mTarget; }
    bool is_null() const noexcept { return !mTarget.usable(); }

private:
    tn_impl::any mTarget;
};

// The script null. Constant-initialised, so start-up code of any unit may copy it.
inline constinit pointer const null_pointer{};
}  // namespace tn
