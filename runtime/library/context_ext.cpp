// The runtime functions bound to a context: expressions built and solved in
// it, imports from running code, string literals and variable links. Each is
// a member of both the runtime namespace and the context namespace.
#include <deque>
#include <exception>
#include <utility>

#include "binding/argument_error.hpp"
#include "binding/result.hpp"
#include "compiler/compiler.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/run_end.hpp"
#include "library/runtime_ext.hpp"
#include "value/callable.hpp"
#include "value/domain.hpp"

namespace tn_impl::runtime_tn_ext {
namespace {
// The namespace the import gives, or null when it fails in any way. The
// fatal errors that end the run (an exit or an interrupt under the debugger)
// still leave.
template <typename Import>
any import_or_null(Import&& import) {
    try {
        return tn::make_namespace(import());
    } catch (std::exception const& error) {
        if (tn::ends_run(error.what())) throw;
    } catch (...) {
    }
    return make_null_result();
}
}  // namespace

any build(context_ptr const& context, std::string const& text) {
    std::deque<char> const chars(text.begin(), text.end());
    // Built as written: the tree is evaluated later, when its variables may
    // hold other values, and nothing in it runs now.
    tn::expression_tree tree;
    context->compiler->build_expr_as_written(chars, tree, tn::charset::utf8);
    return any::make<tn::expression_tree>(std::move(tree));
}

any solve(context_ptr const& context, tn::expression_tree& expression) {
    return context->instance->parse_expr(expression.root());
}

any cmd_args(context_ptr const& context) { return context->cmd_args; }

// A path or a name holding a NUL byte is refused: it would be cut where files
// open.
any import(context_ptr const& context, std::string const& path, std::string const& name) {
    system_text(path, 2);
    system_text(name, 3);
    return import_or_null([&] { return context->instance->import(path, name); });
}

any source_import(context_ptr const& context, std::string const& path) {
    system_text(path, 2);
    return import_or_null([&] { return context->instance->source_import(path); });
}

void add_string_literal(context_ptr const& context, std::string const& suffix, tn::callable const& function) {
    context->instance->add_string_literal(suffix, function);
}

void link_var(context_ptr const& context, std::string const& name, any const& value) {
    tn::instance_type& instance = *context->instance;
    instance.parse_lnkasi(instance.storage.get_var(name), value);
}

void unlink_var(context_ptr const& context, std::string const& name) {
    any& slot = context->instance->storage.get_var(name);
    slot = tn::copy(slot);
}
}  // namespace tn_impl::runtime_tn_ext
