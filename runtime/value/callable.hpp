#pragma once
// Callable values, bound methods and the scope tags of "local" and "global".
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "value/any.hpp"

namespace tn {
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
    callable(F&& function, types kind = types::normal)
        : mFunc(std::forward<F>(function)), mType(static_cast<int>(kind)) {}

    tn_impl::any call(std::vector<tn_impl::any>& args) const { return mFunc(args); }
    tn_impl::any operator()(std::vector<tn_impl::any>& args) const { return mFunc(args); }

    function_type const& get_function() const noexcept { return mFunc; }
    function_type& get_function() noexcept { return mFunc; }
    types kind() const noexcept { return static_cast<types>(mType); }

private:
    function_type mFunc;
    int mType;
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
