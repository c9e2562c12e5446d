/*
 * Binds the message text of a tn::lang_error, returned as a string, as a property of script
 * exception values.
 */
#include "library/except_ext.hpp"

#include "library/extensions.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"

namespace tn_impl::except_tn_ext {
std::string what(tn::lang_error const& error) { return error.what(); }

void init() { add_native(except_ext, "what", &what, tn::callable::types::property); }
}  // namespace tn_impl::except_tn_ext
