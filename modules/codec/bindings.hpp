#pragma once
// The module's script namespaces, filled in the order scripts list them.
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "library/extensions.hpp"
#include "value/domain.hpp"

namespace tni_root_namespace {
using ns_ptr = std::shared_ptr<tn::name_space>;

// A function without side effects: the compiler may run it on constants.
template <typename F>
void add_pure(ns_ptr const& ns, char const* name, F function) {
    tn_impl::add_member(ns, name, tn_impl::make_numeric_native(std::move(function), tn::callable::types::request_fold));
}

// A function that reads or writes a stream, a file or its argument: it runs
// when its statement runs, never while compiling.
template <typename F>
void add_effect(ns_ptr const& ns, char const* name, F function) {
    tn_impl::add_member(ns, name, tn_impl::make_numeric_native(std::move(function), tn::callable::types::normal));
}

// The stream a stream value stands for.
template <typename S>
S& stream_of(std::shared_ptr<S> const& stream) {
    if (stream == nullptr) throw std::invalid_argument("The stream value holds no stream.");
    return *stream;
}

void register_base_codecs(ns_ptr const& root);
namespace json {
void register_json(ns_ptr const& root);
}
void register_digests(ns_ptr const& root);
}  // namespace tni_root_namespace
