#include "instance/collect_garbage.hpp"

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "compiler/token.hpp"
#include "instance/context.hpp"
#include "instance/extension.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "instance/quiet_release.hpp"
#include "interpreter/statement_base.hpp"
#include "value/held_back.hpp"

namespace tn {
namespace {
// The globals of the files imports ran go once the script's own have gone,
// the import that ended last first (a package before the packages it
// imported), each file's last declared first. The namespace the import gave
// lets go of them first, so each value goes with the file's own name for it,
// while the names the file declared before it stay bound. A finalizer that
// runs another import meanwhile adds a file that goes in its turn. Every
// file keeps its built-in names until release_subcontexts.
void release_imported_globals(compiler_type& compiler) {
    while (!compiler.finished_imports.empty()) {
        compiler_type::finished_import const done = std::move(compiler.finished_imports.back());
        compiler.finished_imports.pop_back();
        done.names->release_values();
        std::shared_ptr<context_type> const sub = done.context.lock();
        if (sub != nullptr && sub->instance != nullptr) sub->instance->storage.release_script_names();
    }
}

// A sub-context made for an import holds itself through its instance (the
// instance's link back and the global "context" value); nothing else ever
// releases it.
void release_subcontexts(compiler_type& compiler) {
    for (std::weak_ptr<context_type> const& weak : compiler.subcontexts) {
        std::shared_ptr<context_type> const sub = weak.lock();
        if (sub == nullptr || sub->instance == nullptr) continue;
        sub->instance->storage.clear_all_data();
        sub->instance->context.reset();
        sub->instance.reset();
        sub->compiler.reset();
    }
    compiler.subcontexts.clear();
}
}  // namespace

void collect_garbage() {
    statement_base::gc.collect();
    method_base::gc.collect();
    token_base::gc.collect();
    extension::gc.collect();
}

void release_globals(std::shared_ptr<context_type> const& context) {
    process_context::cleanup_context();
    if (context == nullptr) return;
    // What native code held back for the last statement goes while the
    // script's names are bound, and what the end of the run holds back goes
    // after it.
    tn_impl::at_script_end();
    // The script's built-in names stay bound while the imported files'
    // globals go: a finalizer of the script's structures runs there too.
    domain_manager* const storage = context->instance != nullptr ? &context->instance->storage : nullptr;
    if (storage != nullptr) storage->release_script_names();
    if (context->compiler != nullptr) release_imported_globals(*context->compiler);
    if (storage != nullptr) storage->clear_all_data();
    tn_impl::at_script_end();
}

void collect_garbage(std::shared_ptr<context_type>& context) {
    release_globals(context);
    if (context != nullptr) {
        // What the program still holds beyond its storage goes without
        // running script code.
        quiet_release const quiet;
        if (context->compiler != nullptr) {
            context->compiler->import_cache.clear();
            context->compiler->tsym_map.clear();
            release_subcontexts(*context->compiler);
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
