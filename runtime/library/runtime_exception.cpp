/*
 * Builds script exception values from a message and registers that constructor under the name
 * "exception" in the runtime namespace.
 */
#include "library/runtime_exception.hpp"

#include "library/extensions.hpp"
#include "value/error.hpp"

namespace tn_impl::runtime_tn_ext {
any exception(std::string const& message) { return any::make<tn::lang_error>(message); }

void init_exception() { add_native(runtime_ext, "exception", &exception, tn::callable::types::normal); }
}  // namespace tn_impl::runtime_tn_ext
