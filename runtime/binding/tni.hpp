#pragma once
// A native function of any signature wrapped as the function object of a
// script callable. A call checks the argument count, converts every argument
// to its native parameter, calls the native and wraps its result; a failure
// goes to the exception callbacks of the current process context.
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "binding/argument_error.hpp"
#include "binding/convert.hpp"
#include "binding/result.hpp"
#include "binding/signature.hpp"
#include "value/any.hpp"

namespace qel {
// The argument positions 0 to N-1 of a binding, as a type.
template <std::size_t... I>
struct sequence {};

template <std::size_t N, std::size_t... I>
struct make_sequence : make_sequence<N - 1, N - 1, I...> {};
template <std::size_t... I>
struct make_sequence<0, I...> {
    static constexpr sequence<I...> result{};
};
}  // namespace qel

namespace tn_impl {
class tni_holder_base {
public:
    tni_holder_base() = default;
    tni_holder_base(tni_holder_base const&) = default;
    tni_holder_base& operator=(tni_holder_base const&) = delete;
    virtual ~tni_holder_base() = default;
    // The number of script arguments the binding takes.
    virtual std::size_t argument_count() const = 0;
    virtual tni_holder_base* clone() = 0;
    virtual any call(std::vector<any>& args) const = 0;
    // The call when nobody reads its result: no result value is made.
    virtual void run(std::vector<any>& args) const { call(args); }
    // Whether the native takes a parameter by mutable reference, and so may
    // change an argument (its receiver, for a member).
    virtual bool writes_arguments() const noexcept { return false; }
};

// The call frame of one native signature and one script-facing signature.
template <typename Native, typename Script, typename F>
class tni_helper;

template <typename R, typename... A, typename SR, typename... SA, typename F>
class tni_helper<R (*)(A...), SR (*)(SA...), F> {
    static_assert(sizeof...(A) == sizeof...(SA), "the script-facing signature has the native parameter count");

public:
    static constexpr std::size_t arity = sizeof...(A);
    static constexpr bool writes_arguments = (... || writes_parameter<A>::value);

    explicit tni_helper(F function) : mFunc(std::move(function)) {}

    any call(std::vector<any>& args) const {
        if (args.size() != arity) throw_wrong_size(arity, args.size());
        return _call(args, qel::make_sequence<arity>::result);
    }

    template <std::size_t... I>
    any _call(std::vector<any>& args, qel::sequence<I...> const& positions) const {
        if constexpr (std::is_void_v<R>) {
            invoke(args, positions);
            return make_null_result();
        } else {
            return tni_result<R, SR>::wrap(invoke(args, positions));
        }
    }

    // The call for its effect alone: the same checks and conversions, but
    // the native's result is dropped instead of copied into a value.
    void run(std::vector<any>& args) const {
        if (args.size() != arity) throw_wrong_size(arity, args.size());
        invoke(args, qel::make_sequence<arity>::result);
    }

private:
    template <std::size_t... I>
    R invoke(std::vector<any>& args, qel::sequence<I...> const&) const {
        // A braced list converts first to last, so a failing argument stops
        // the conversion of every later one.
        std::tuple<A...> converted{
            try_convert_and_check<A, std::remove_cvref_t<SA>, std::remove_cvref_t<A>, I>::convert(args[I])...};
        return std::apply(mFunc, std::move(converted));
    }

    // The native itself, called without a type-erasing wrapper.
    F mFunc;
};

// The holder of one bound callable F with the script-facing signature Sig.
template <typename F, typename Sig>
class tni_holder final : public tni_holder_base {
public:
    using native_type = native_signature_t<F>;
    using helper_type = tni_helper<native_type, Sig, F>;

    explicit tni_holder(F function) : mHelper(std::move(function)) {}

    std::size_t argument_count() const override { return helper_type::arity; }
    tni_holder_base* clone() override { return new tni_holder(*this); }
    any call(std::vector<any>& args) const override { return mHelper.call(args); }
    void run(std::vector<any>& args) const override { mHelper.run(args); }
    bool writes_arguments() const noexcept override { return helper_type::writes_arguments; }

private:
    helper_type mHelper;
};

// The native callable: owns one holder. A copy clones the holder; there is
// no move, so each object frees exactly the holder it made.
class tni {
public:
    explicit tni(tni_holder_base* holder) noexcept : mHolder(holder) {}
    tni(tni const& other) : mHolder(other.mHolder->clone()) {}
    tni& operator=(tni const& other) {
        tni copy(other);
        std::swap(mHolder, copy.mHolder);
        return *this;
    }
    ~tni() { delete mHolder; }

    // The call: its result passes through tn::try_move; an exception goes to
    // the current process context's callbacks, and a callback that returns
    // makes the call yield a new null.
    any operator()(std::vector<any>& args) const;
    // The same call for a caller that drops the result: the native runs and
    // fails alike, but no result value is made (an in-place string member
    // then copies nothing).
    void run(std::vector<any>& args) const;

    tni_holder_base const& get_holder() const noexcept { return *mHolder; }

private:
    tni_holder_base* mHolder;
};

// Whether the function is a native binding that may change an argument; such
// a call is never run while compiling.
inline bool writes_arguments(std::function<any(std::vector<any>&)> const& function) noexcept {
    tni const* native = function.target<tni>();
    return native != nullptr && native->get_holder().writes_arguments();
}

// A binding of F with the script-facing signature Sig.
template <typename Sig, typename F>
tni make_tni_as(F function) {
    return tni(new tni_holder<F, Sig>(std::move(function)));
}

// The plain form: scripts pass and receive the native types.
template <typename F>
tni make_tni(F function) {
    return make_tni_as<native_signature_t<F>>(std::move(function));
}

// The numeric form: int, unsigned int, long and double parameters and int,
// unsigned int, unsigned long and double results face scripts as tn::numeric.
template <typename F>
tni make_numeric_tni(F function) {
    return make_tni_as<numeric_signature_t<native_signature_t<F>>>(std::move(function));
}
}  // namespace tn_impl
