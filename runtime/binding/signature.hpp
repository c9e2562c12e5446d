#pragma once
// Signatures of bound natives. A binding has a native signature, derived from
// the bound function, and a script-facing signature that says what scripts
// pass and receive. Both are function-pointer types.
#include <memory>
#include <type_traits>

#include "value/numeric.hpp"

namespace tn_impl {
// The native signature of a bound callable F: a function pointer stays as it
// is, a member function takes its object first (by read-only reference for a
// const member), a lambda has the signature of its call operator.
template <typename F>
struct call_operator_signature;

template <typename F>
struct native_signature : call_operator_signature<decltype(&F::operator())> {};

template <typename R, typename... A>
struct native_signature<R (*)(A...)> {
    using type = R (*)(A...);
};
template <typename R, typename... A>
struct native_signature<R (*)(A...) noexcept> {
    using type = R (*)(A...);
};
template <typename R, typename C, typename... A>
struct native_signature<R (C::*)(A...)> {
    using type = R (*)(C&, A...);
};
template <typename R, typename C, typename... A>
struct native_signature<R (C::*)(A...) noexcept> {
    using type = R (*)(C&, A...);
};
template <typename R, typename C, typename... A>
struct native_signature<R (C::*)(A...) const> {
    using type = R (*)(C const&, A...);
};
template <typename R, typename C, typename... A>
struct native_signature<R (C::*)(A...) const noexcept> {
    using type = R (*)(C const&, A...);
};

template <typename R, typename L, typename... A>
struct call_operator_signature<R (L::*)(A...)> {
    using type = R (*)(A...);
};
template <typename R, typename L, typename... A>
struct call_operator_signature<R (L::*)(A...) noexcept> {
    using type = R (*)(A...);
};
template <typename R, typename L, typename... A>
struct call_operator_signature<R (L::*)(A...) const> {
    using type = R (*)(A...);
};
template <typename R, typename L, typename... A>
struct call_operator_signature<R (L::*)(A...) const noexcept> {
    using type = R (*)(A...);
};

template <typename F>
using native_signature_t = typename native_signature<F>::type;

// A module declares that the script values of its class C hold a
// std::shared_ptr to C by specialising this as true; a numeric-form binding
// then takes such a value for a mutable reference to C.
template <typename C>
struct tni_shared_pair : std::false_type {};

// The numeric form: native numbers face scripts as tn::numeric.
template <typename T, typename... Candidates>
inline constexpr bool is_one_of = (std::is_same_v<T, Candidates> || ...);

template <typename T>
struct numeric_parameter {
    using type = std::conditional_t<is_one_of<T, int, unsigned int, long, double>, tn::numeric, T>;
};
template <typename C>
struct numeric_parameter<C&> {
    using type = std::conditional_t<tni_shared_pair<C>::value, std::shared_ptr<C>, C&>;
};

template <typename T>
struct numeric_result {
    using type = std::conditional_t<is_one_of<T, int, unsigned int, unsigned long, double>, tn::numeric, T>;
};

template <typename Native>
struct numeric_signature;
template <typename R, typename... A>
struct numeric_signature<R (*)(A...)> {
    using type = typename numeric_result<R>::type (*)(typename numeric_parameter<A>::type...);
};

template <typename Native>
using numeric_signature_t = typename numeric_signature<Native>::type;
}  // namespace tn_impl
