#pragma once
// Registration of bound natives, types and namespaces into namespaces, and
// the module side of the contract between an extension module and its host.
#include <memory>
#include <utility>

#include "binding/tni.hpp"
#include "value/any.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"

namespace tn {
struct process_context;
}

namespace tn_impl {
// A protected callable of the given kind around a plain-form binding of F.
template <typename F>
any make_native(F function, tn::callable::types kind) {
    return any::make_protect<tn::callable>(make_tni(std::move(function)), kind);
}

// The same in the numeric form.
template <typename F>
any make_numeric_native(F function, tn::callable::types kind) {
    return any::make_protect<tn::callable>(make_numeric_tni(std::move(function)), kind);
}

// The same with an explicit script-facing signature.
template <typename Sig, typename F>
any make_native_as(F function, tn::callable::types kind) {
    return any::make_protect<tn::callable>(make_tni_as<Sig>(std::move(function)), kind);
}
}  // namespace tn_impl

namespace tni_namespace_impl {
// The ABI number of this runtime. A host accepts a module whose number has
// the same first four decimal digits.
inline constexpr int abi_version = 251002;

// The first four decimal digits of an ABI number; a number of fewer digits
// is returned unchanged.
constexpr int abi_leading_digits(int number) noexcept {
    while (number >= 10000 || number <= -10000) number /= 10;
    return number;
}

constexpr bool abi_compatible(int module_number) noexcept {
    return abi_leading_digits(module_number) == abi_leading_digits(abi_version);
}

// Binds a name in a namespace; a name bound before is rebound, so the later
// registration wins. Modules declare one static object per registration.
class tni_register {
public:
    template <typename T>
    tni_register(std::shared_ptr<tn::name_space> const& target, char const* name, T&& value) {
        add(target, name, tn_impl::any(std::forward<T>(value)));
    }

private:
    static void add(std::shared_ptr<tn::name_space> const& target, char const* name, tn_impl::any const& value);
};

// A new empty namespace, registered under the name in its parent. The
// parent's value shares it, so it may be filled afterwards.
std::shared_ptr<tn::name_space> make_sub_namespace(std::shared_ptr<tn::name_space> const& parent,
                                                   char const* name);

// Binds every name of the source in the target, sharing the values, in the
// source's enumeration order.
void copy_names(tn::name_space const& source, tn::name_space& target);

// Makes this runtime copy work for a host: its built-in extensions ready, its
// current process pointed at the host's and its blocks taken from the pools
// the host's process names.
void enter_host(tn::process_context* host_process);
}  // namespace tni_namespace_impl
