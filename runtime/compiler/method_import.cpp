/*
 * Resolves import and using lines while they are compiled, so that the lines after them can
 * already see the names. The work is done in preprocess: it finds the namespace or member, binds
 * it in the compile-time storage and queues a finished statement. Translate then only takes the
 * next statement from the queue, which is why each line must be preprocessed once before it is
 * translated, and in the same order. The queue belongs to the translator and is looked up by
 * method object, so the three kinds of line do not mix.
 */
#include "compiler/method_import.hpp"

#include "compiler/method_support.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_expression.hpp"

namespace tn {
using namespace method_support;
using tn_impl::any;

namespace {
char const* const wrong_import = "Wrong grammar for import statement, expect <package name>";
char const* const wrong_import_as =
    "Wrong grammar for import-as statement, expect <package name> or <package name>.<namespace id>...";

// The namespace value of a package or module name, found along the current
// process's import path.
any import_namespace(std::shared_ptr<context_type> const& context, std::string const& name) {
    return make_namespace(context->instance->import(current_process->import_path, name));
}

// The usable test comes first, so an empty value gives false before its type is asked for.
bool holds_namespace(any const& value) {
    return value.usable() && value.type() == typeid(std::shared_ptr<name_space>);
}

// Hands out the statement preprocess built for the line being translated.
statement_base* take_pending(std::shared_ptr<context_type> const& context, method_base const* method) {
    // First in, first out: if lines A and B are preprocessed in that order, the first translate
    // call gets A and the second gets B. An empty queue means translate ran without its
    // preprocess, which is reported as an internal error.
    translator_type::statement_queue& queue = context->compiler->translator.pending(method);
    if (queue.empty()) throw internal_error("No statement was prepared for this line.");
    statement_base* statement = queue.front();
    queue.pop_front();
    return statement;
}

void put_pending(std::shared_ptr<context_type> const& context, method_base const* method,
                 statement_base* statement) {
    context->compiler->translator.pending(method).push_back(statement);
}
}  // namespace

int method_import::get_target_type() const { return statement_types::import_; }

void method_import::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    token_base* const root = required_root(line, 1);
    expression_tree const& whole = expression_at(line, 1);
    // A single name is wrapped in a list of one, so that the loop below serves both "import a" and
    // "import a, b".
    tree_list const single{whole};
    tree_list const& trees =
        root->get_type() == token_types::parallel ? static_cast<token_parallel const*>(root)->get_list() : single;

    statement_import::binding_list bindings;
    for (expression_tree const& tree : trees) {
        token_base const* const token = tree.root().usable() ? tree.root().data() : nullptr;
        std::string const& name = identifier_name(token, wrong_import);
        any const value = import_namespace(context, name);
        // Pooling protects the value, and the folder replaces an identifier only when its value is
        // protected, so later lines can read constants through the name.
        context->compiler->add_to_pool(value);
        storage_of(context).add_var_no_return(static_cast<token_id const*>(token)->get_id(), value);
        bindings.emplace_back(name, value);
    }
    // The statement is queued only after the whole list has resolved. If the second of two names
    // is malformed, the first is already bound in the scope but nothing is queued.
    put_pending(context, this, new statement_import(std::move(bindings), context, header_token(line)));
}

statement_base* method_import::translate(std::shared_ptr<context_type> const& context, token_line const&) {
    return take_pending(context, this);
}

int method_import_as::get_target_type() const { return statement_types::import_; }

// Walks down the left side of the dots to the package name, imports it, and resolves one member
// per dot on the way back. For a.b.c, space becomes the namespace of a, members becomes b, c, and
// the result is the value of c. Everything left of a dot must be a namespace, while the last
// member may be any value. For a plain name, members stays empty and the result is space itself.
any method_import_as::get_namespace(std::shared_ptr<context_type> const& context, expression_tree::iterator node,
                                    any& space, std::vector<std::string>& members) {
    token_base const* const token = node.usable() ? node.data() : nullptr;
    if (token == nullptr) return {};
    if (token->get_type() == token_types::id) {
        space = import_namespace(context, static_cast<token_id const*>(token)->get_name());
        return space;
    }
    if (token->get_type() != token_types::signal ||
        static_cast<token_signal const*>(token)->get_signal() != signal_types::dot)
        throw compile_error(wrong_import_as);

    any const left = get_namespace(context, node.left(), space, members);
    token_base const* const member = node.right().usable() ? node.right().data() : nullptr;
    if (member == nullptr || member->get_type() != token_types::id) throw compile_error(wrong_import_as);
    if (!holds_namespace(left)) throw compile_error("Access non-namespace object.");
    auto const& ns = left.const_val<std::shared_ptr<name_space>>();
    var_id const& id = static_cast<token_id const*>(member)->get_id();
    // Added after the recursive call has returned, which keeps the names in the order they are
    // written.
    members.push_back(id.get_id());
    return ns->get_domain().get_var_no_check(id);
}

void method_import_as::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    // Called only for its exception: get_namespace answers an absent token with an empty value,
    // which would otherwise be bound to the alias.
    required_root(line, 1);
    token_base* const alias = required_root(line, 3);
    std::string const& name = identifier_name(alias, "Wrong grammar for import-as statement, expect <id> in alias.");
    statement_import::binding path{name, {}, {}};
    any const value = get_namespace(context, expression_at(line, 1).root(), path.space, path.members);
    // The alias shares the package's value as it is: pooling would protect
    // it, and the package's own code must still be able to assign it.
    storage_of(context).add_var_no_return(static_cast<token_id const*>(alias)->get_id(), value);
    statement_import::binding_list bindings{std::move(path)};
    put_pending(context, this, new statement_import(std::move(bindings), context, header_token(line)));
}

statement_base* method_import_as::translate(std::shared_ptr<context_type> const& context, token_line const&) {
    return take_pending(context, this);
}

int method_involve::get_target_type() const { return statement_types::involve; }

// Three outcomes: a root folded to a namespace is bound now, a root folded to another value is a
// compile error, and a root that is not a value is left alone. In the last case the flag stays
// false and the statement still gets the tree.
void method_involve::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    expression_tree const& tree = expression_at(line, 1);
    token_base const* const root = tree.root().usable() ? tree.root().data() : nullptr;
    bool bound = false;
    if (root != nullptr && root->get_type() == token_types::value) {
        any const& value = static_cast<token_value const*>(root)->get_value();
        if (!holds_namespace(value)) throw compile_error("Only support involve namespace.");
        domain_type const& names = value.const_val<std::shared_ptr<name_space>>()->get_domain();
        domain_manager& storage = storage_of(context);
        auto const entries = names.entries();
        // Only protected entries are recorded as declared names, but the second loop binds
        // protected and unprotected ones alike. In both loops "bound" is the entry's value and
        // hides the flag of that name, which is why the flag is set after them.
        for (auto const& [name, bound] : entries)
            if (bound.is_protect()) storage.add_record(name);
        for (auto const& [name, bound] : entries) storage.add_var(name, bound);
        bound = true;
    }
    put_pending(context, this, new statement_involve(bound, tree, context, header_token(line)));
}

statement_base* method_involve::translate(std::shared_ptr<context_type> const& context, token_line const&) {
    return take_pending(context, this);
}
}  // namespace tn
