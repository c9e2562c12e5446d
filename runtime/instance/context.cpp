// Creation of contexts with their built-in globals, and evaluation of one
// expression text in a context.
#include "instance/context.hpp"

#include <functional>
#include <list>
#include <typeindex>
#include <utility>

#include "binding/builtins.hpp"
#include "compiler/compiler.hpp"
#include "compiler/grammar_table.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "library/library_ext.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"
#include "value/pointer.hpp"
#include "value/value.hpp"

namespace tn {
namespace {
using tn_impl::any;

template <typename T, typename... Args>
std::function<any()> maker(Args... args) {
    return [args...] { return any::make<T>(args...); };
}

// The twelve built-in types. A sub-context's "number" has no member
// namespace, so code of an imported package cannot reach number members
// through it.
void add_types(domain_manager& storage, bool top_level) {
    using namespace tn_impl;
    auto const numeric_type = std::type_index(typeid(numeric));
    storage.add_buildin_type("char", maker<char>('\0'), typeid(char), char_ext)
        .add_buildin_type("number", maker<numeric>(numeric(0)), numeric_type, top_level ? number_ext : nullptr)
        .add_buildin_type("integer", maker<numeric>(numeric(0)), numeric_type)
        .add_buildin_type("float", maker<numeric>(numeric(0.0)), numeric_type)
        .add_buildin_type("boolean", maker<bool>(true), typeid(bool))
        .add_buildin_type("pointer", maker<pointer>(null_pointer), typeid(pointer))
        .add_buildin_type("string", maker<std::string>(), typeid(std::string), string_ext)
        .add_buildin_type("list", maker<list_type>(), typeid(list_type), list_ext)
        .add_buildin_type("array", maker<array_type>(), typeid(array_type), array_ext)
        .add_buildin_type(
            "pair", [] { return any::make<pair_type>(any::make<numeric>(0), any::make<numeric>(0)); },
            typeid(pair_type), pair_ext)
        .add_buildin_type("hash_set", maker<hash_set_type>(), typeid(hash_set_type), hash_set_ext)
        .add_buildin_type("hash_map", maker<hash_map_type>(), typeid(hash_map_type), hash_map_ext);
}

// "context", the built-in functions and the library namespaces.
void add_values(domain_manager& storage, std::shared_ptr<context_type> const& context) {
    using namespace tn_impl;
    storage.add_buildin_var("context", any::make_constant<std::shared_ptr<context_type>>(context));
    for (builtin_function const& function : make_builtin_functions()) storage.add_buildin_var(function.name, function.value);
    storage.add_buildin_var("exception", make_namespace(except_ext))
        .add_buildin_var("iostream", make_namespace(iostream_ext))
        .add_buildin_var("system", make_namespace(system_ext))
        .add_buildin_var("fiber", make_namespace(fiber_ext))
        .add_buildin_var("runtime", make_namespace(runtime_ext))
        .add_buildin_var("math", make_namespace(math_ext));
}
}  // namespace

std::shared_ptr<context_type> create_context(std::deque<tn_impl::any> const& arguments) {
    tn_impl::init_extensions();
    auto context = std::make_shared<context_type>();
    context->compiler = std::make_shared<compiler_type>(context);
    context->instance = std::make_shared<instance_type>(context, current_process->stack_size);
    context->cmd_args = tn_impl::any::make_constant<tn_impl::array_type>(arguments);
    register_grammar(context->compiler->translator);
    domain_manager& storage = context->instance->storage;
    add_types(storage, true);
    add_values(storage, context);
    return context;
}

std::shared_ptr<context_type> create_subcontext(std::shared_ptr<context_type> const& parent) {
    tn_impl::init_extensions();
    auto context = std::make_shared<context_type>();
    // The slot the parent reads, which the top-level context owns: every
    // instance of a program sees the fiber or worker that runs its code.
    context->instance =
        std::make_shared<instance_type>(context, *parent->instance->current_stack, current_process->stack_size);
    context->compiler = parent->compiler;
    context->compiler->subcontexts.push_back(context);
    context->cmd_args = parent->cmd_args;
    domain_manager& storage = context->instance->storage;
    add_types(storage, false);
    add_values(storage, context);
    return context;
}

namespace {
// Evaluated in the scopes of the flow that runs now, which the compiler does
// not know: a name is looked up, never folded.
void build_as_written(std::shared_ptr<context_type> const& context, std::string const& text,
                      expression_tree& tree) {
    std::deque<char> const chars(text.begin(), text.end());
    context->compiler->build_expr_as_written(chars, tree, charset::utf8);
}
}  // namespace

tn_impl::any eval(std::shared_ptr<context_type> const& context, std::string const& text) {
    expression_tree tree;
    build_as_written(context, text, tree);
    return context->instance->parse_expr(tree.root(), false);
}

tn_impl::any eval_global_name(std::shared_ptr<context_type> const& context, std::string const& text) {
    expression_tree tree;
    build_as_written(context, text, tree);
    token_base const* root = tree.root().usable() ? tree.root().data() : nullptr;
    if (root != nullptr && root->get_type() == token_types::id)
        return context->instance->storage.get_global(static_cast<token_id const*>(root)->get_id());
    return context->instance->parse_expr(tree.root(), false);
}
}  // namespace tn
