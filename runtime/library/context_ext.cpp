#include "library/context_ext.hpp"

#include "instance/context.hpp"
#include "library/extensions.hpp"
#include "value/ext.hpp"

namespace tn_impl::context_tn_ext {
any cmd_args(std::shared_ptr<tn::context_type> const& context) { return context->cmd_args; }

void init() { add_native(context_ext, "cmd_args", &cmd_args, tn::callable::types::property); }
}  // namespace tn_impl::context_tn_ext
