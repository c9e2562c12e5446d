/*
 * Keeps the throw out of line, so callout.hpp need not include error.hpp.
 */
#include "value/callout.hpp"

#include "value/error.hpp"

namespace tn_impl {
void throw_changed_during_call() { throw tn::lang_error("Container changed during the call."); }
}  // namespace tn_impl
