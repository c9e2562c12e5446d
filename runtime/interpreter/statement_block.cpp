/*
 * Runs a statement list inside a scope opened on the statement's context. A block lets that scope
 * go when its list ends or a flag stops it, whereas a namespace first turns the scope into a
 * name_space value and then binds it in the enclosing scope.
 */
#include "interpreter/statement_block.hpp"

#include <memory>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"

namespace tn {
void statement_block::run_impl() {
    debugger_step();
    scope_guard scope(*context);
    run_statement_list(mBody, instance());
}

void statement_block::dump(std::ostream& out) const {
    out << "< BeginBlock >\n";
    dump_body(out, mBody);
    out << "< EndBlock >\n";
}

namespace {
// The token's kind is checked before the cast, so a missing or wrong name fails while the
// statement is being constructed. The reference points into the token; the constructor copies it
// into mName.
std::string const& namespace_name(token_base const* token) {
    if (token == nullptr || token->get_type() != token_types::id)
        throw compile_error("Wrong grammar for namespace statement, expect <id>.");
    return static_cast<token_id const*>(token)->get_name();
}
}  // namespace

statement_namespace::statement_namespace(token_base const* name_token, statement_list body,
                                         std::shared_ptr<context_type> context, token_base const* token)
    : statement_base(std::move(context), token), mName(namespace_name(name_token)), mBody(std::move(body)) {}

void statement_namespace::run_impl() {
    debugger_step();
    domain_manager& storage = instance().storage;
    std::shared_ptr<name_space> defined;
    {
        scope_guard scope(*context);
        // The unchecked runner does not stop at a return, break or continue flag, so later
        // definitions are still made.
        run_statement_list_unchecked(mBody);
        // This must happen before the closing brace, while the body's scope is still the current
        // one; afterwards current_domain() is the scope that receives the name.
        defined = std::make_shared<name_space>(domain_type(storage.current_domain()));
        defined->set_made_by_run();
    }
    // The name takes the statement's place among its scope's names, also
    // when the compiler bound it earlier for its own lookups.
    storage.current_domain().add_var_last(mName, make_namespace(defined));
}

void statement_namespace::dump(std::ostream& out) const {
    out << "< BeginNamespace: ID = \"" << mName << "\" >\n";
    dump_body(out, mBody);
    out << "< EndNamespace >\n";
}
}  // namespace tn
