#include "compiler/method_block.hpp"

#include "compiler/method_support.hpp"
#include "interpreter/statement_block.hpp"

namespace tn {
using namespace method_support;

namespace {
// The variable that marks a compile-time scope as a namespace being defined;
// it holds the namespace's name. No identifier spells it, so no script reads
// it, and the namespace made from the scope leaves it out.
char const* const namespace_marker = "<namespace being defined>";

std::string const& namespace_name(token_line const& line) {
    return identifier_name(root_token(line, 1), "Wrong grammar for namespace statement, expect <namespace name>");
}

// What a namespace body may hold: imports, using lines, definitions,
// functions, nested namespaces and structures.
bool allowed_in_namespace(int kind) {
    switch (kind) {
        case statement_types::import_:
        case statement_types::involve:
        case statement_types::var:
        case statement_types::function:
        case statement_types::namespace_:
        case statement_types::struct_: return true;
        default: return false;
    }
}
}  // namespace

int method_block::get_target_type() const { return statement_types::block; }

statement_base* method_block::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                              statement_list body) {
    return new statement_block(std::move(body), context, header_token(header));
}

int method_namespace::get_target_type() const { return statement_types::namespace_; }

void method_namespace::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    auto const marker = tn_impl::any::make<std::string>(namespace_name(line));
    storage_of(context).add_var_no_return(namespace_marker, marker);
}

statement_base* method_namespace::translate_block(std::shared_ptr<context_type> const& context,
                                                  token_line const& header, statement_list body) {
    namespace_name(header);  // refuses a name that is no identifier
    token_base const* const name = root_token(header, 1);
    for (statement_base const* statement : body)
        if (!allowed_in_namespace(statement->get_type()))
            throw compile_error("Unexpected statement in namespace definition.");
    return new statement_namespace(name, std::move(body), context, header_token(header));
}

void method_namespace::postprocess(std::shared_ptr<context_type> const& context, domain_type const& domain) {
    std::string const& name = domain.get_var(namespace_marker).const_val<std::string>();
    auto const ns = std::make_shared<name_space>();
    for (auto const& [each, value] : domain.entries())
        if (each != namespace_marker) ns->get_domain().add_var(each, value);
    ns->set_made_by_compiler();
    storage_of(context).add_var_no_return(name, make_namespace(ns));
}
}  // namespace tn
