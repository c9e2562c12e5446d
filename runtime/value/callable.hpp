#pragma once
// Callable values, bound methods and the scope tags of "local" and "global".
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "value/any.hpp"

namespace tn_impl {
class tni;
}

namespace tn {
class function;

class callable {
public:
    // What member access does with a callable found as a member.
    enum class types : int {
        normal = 0,         // bound to the object as a bound method
        request_fold = 1,   // pure: bound with the constant flag, foldable at compile time
        member_fn = 2,      // member function of a script structure
        property = 3,       // called at once with the object as its only argument
        force_regular = 4,  // refused as a member
    };
    using function_type = std::function<tn_impl::any(std::vector<tn_impl::any>&)>;

    // Any function object over the argument vector: a native binding, a
    // script function, a lambda.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, callable> &&
                                                      std::is_constructible_v<function_type, F&&>>>
    callable(F&& function_object, types kind = types::normal)
        : mFunc(std::forward<F>(function_object)), mType(static_cast<int>(kind)) {
        using target_type = std::decay_t<F>;
        if constexpr (std::is_same_v<target_type, function> || std::is_same_v<target_type, tn_impl::tni>) {
            mLocate = &locate<target_type>;
            mTarget = mLocate(mFunc);
            mIsScript = std::is_same_v<target_type, function>;
        }
    }
    // A copy holds a copy of the function object, which it looks up again.
    callable(callable const& other)
        : mFunc(other.mFunc), mLocate(other.mLocate), mType(other.mType), mIsScript(other.mIsScript) {
        if (mLocate != nullptr) mTarget = mLocate(mFunc);
    }
    callable(callable&& other) noexcept
        : mFunc(std::move(other.mFunc)), mLocate(other.mLocate), mType(other.mType), mIsScript(other.mIsScript) {
        if (mLocate != nullptr) mTarget = mLocate(mFunc);
        other.forget_target();
    }
    callable& operator=(callable const& other) {
        if (this != &other) *this = callable(other);
        return *this;
    }
    callable& operator=(callable&& other) noexcept {
        if (this == &other) return *this;
        mFunc = std::move(other.mFunc);
        mLocate = other.mLocate;
        mTarget = mLocate != nullptr ? mLocate(mFunc) : nullptr;
        mType = other.mType;
        mIsScript = other.mIsScript;
        other.forget_target();
        return *this;
    }

    tn_impl::any call(std::vector<tn_impl::any>& args) const { return mFunc(args); }
    tn_impl::any operator()(std::vector<tn_impl::any>& args) const { return mFunc(args); }

    // The script function or the native binding the callable runs, or null:
    // a call reaches it without going through the function object.
    function const* script() const noexcept { return mIsScript ? static_cast<function const*>(mTarget) : nullptr; }
    tn_impl::tni const* native() const noexcept {
        return mIsScript ? nullptr : static_cast<tn_impl::tni const*>(mTarget);
    }

    function_type const& get_function() const noexcept { return mFunc; }
    types kind() const noexcept { return static_cast<types>(mType); }

private:
    using locator = void const* (*)(function_type const&) noexcept;

    template <typename F>
    static void const* locate(function_type const& function_object) noexcept {
        return function_object.template target<F>();
    }
    void forget_target() noexcept {
        mLocate = nullptr;
        mTarget = nullptr;
    }

    function_type mFunc;
    // How the target is found in a copy of mFunc, and where it is in this
    // one; null for other function objects.
    locator mLocate = nullptr;
    void const* mTarget = nullptr;
    int mType;
    bool mIsScript = false;
};

// A callable bound to the value that a call passes first.
class object_method {
public:
    object_method(tn_impl::any object, tn_impl::any callable, bool is_constant = false) noexcept
        : object(std::move(object)), callable(std::move(callable)), is_constant(is_constant) {}

    // What a call passes first; `own` is the handle this method was read
    // from. A method bound to itself (a lambda that names "self") leaves
    // `object` empty: holding its own handle would be a reference cycle that
    // is never freed.
    tn_impl::any const& bound_object(tn_impl::any const& own) const noexcept { return binds_itself ? own : object; }

    // Declared in this order so that the callable is released before the object.
    tn_impl::any object;
    tn_impl::any callable;
    bool is_constant;
    bool binds_itself = false;
};

// The scope tags the reserved words "local" and "global" stand for.
enum class constant_values : int {
    local = 0,
    global = 1,
};
}  // namespace tn
