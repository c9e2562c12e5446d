#pragma once
// The runtime namespace's constructor of script exception values.
#include <string>

#include "value/any.hpp"

namespace tn_impl::runtime_tn_ext {
// Adds `exception` to the runtime namespace.
void init_exception();
// A new exception value with the message: what a script throws.
any exception(std::string const& message);
}  // namespace tn_impl::runtime_tn_ext
