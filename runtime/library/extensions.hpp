#pragma once
// Filling of the built-in member namespaces. Each filling function (the init
// of one *_tn_ext namespace) adds its members in the order scripts list them,
// through the helpers below.
#include <string>
#include <utility>

#include "binding/register.hpp"
#include "library/library_ext.hpp"
#include "value/any.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"

namespace tn_impl {
// Fills every member namespace of this runtime copy once; later calls return
// at once. Not for two threads at a time.
void init_extensions();

// Binds the name in the namespace; a name bound before is rebound.
inline void add_member(ext_ptr const& ns, std::string const& name, any const& value) {
    ns->get_domain().add_var(name, value);
}

// A protected callable of the kind around the native, in the plain form:
// scripts pass and receive the native types.
template <typename F>
void add_native(ext_ptr const& ns, std::string const& name, F function, tn::callable::types kind) {
    add_member(ns, name, make_native(std::move(function), kind));
}

// The nested namespace object itself, shared, so it may be filled later.
inline void add_namespace(ext_ptr const& ns, std::string const& name, ext_ptr const& nested) {
    add_member(ns, name, tn::make_namespace(nested));
}

// A constant holding a native T.
template <typename T>
void add_constant(ext_ptr const& ns, std::string const& name, T value) {
    add_member(ns, name, any::make_constant<T>(std::move(value)));
}
}  // namespace tn_impl
