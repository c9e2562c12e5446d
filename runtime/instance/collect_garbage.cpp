#include "instance/collect_garbage.hpp"

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "compiler/token.hpp"
#include "instance/context.hpp"
#include "instance/extension.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_base.hpp"

namespace tn {
void collect_garbage() {
    statement_base::gc.collect();
    method_base::gc.collect();
    token_base::gc.collect();
    extension::gc.collect();
}

void collect_garbage(std::shared_ptr<context_type>& context) {
    process_context::cleanup_context();
    if (context != nullptr) {
        if (context->instance != nullptr) context->instance->storage.clear_all_data();
        if (context->compiler != nullptr) {
            context->compiler->import_cache.clear();
            context->compiler->tsym_map.clear();
        }
        // The context, its compiler and its instance refer to each other;
        // each reset drops one reference of that cycle.
        if (context->compiler != nullptr) context->compiler->context.reset();
        if (context->instance != nullptr) context->instance->context.reset();
        context->compiler.reset();
        context->instance.reset();
        context.reset();
    }
    collect_garbage();
}
}  // namespace tn
