#pragma once
// The member namespace of context values.
#include <memory>

#include "value/any.hpp"

namespace tn {
class context_type;
}

namespace tn_impl::context_tn_ext {
void init();
// The context's command-line arguments: the constant array itself, shared.
any cmd_args(std::shared_ptr<tn::context_type> const& context);
}  // namespace tn_impl::context_tn_ext
