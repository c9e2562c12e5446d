#pragma once
// The member namespace of script exception values (the global "exception").
#include <string>

namespace tn {
class lang_error;
}

namespace tn_impl::except_tn_ext {
// Adds the property `what`.
void init();
// The exception's message.
std::string what(tn::lang_error const& error);
}  // namespace tn_impl::except_tn_ext
