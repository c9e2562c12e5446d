#include "compiler/method_struct.hpp"

#include "compiler/method_support.hpp"
#include "interpreter/statement_function.hpp"
#include "interpreter/statement_struct.hpp"

namespace tn {
using namespace method_support;

namespace {
// The header line "struct E extends E" has five tokens with its end.
bool has_parent(token_lines const& lines) { return lines.front().size() == 5; }
}  // namespace

int method_struct::get_target_type() const { return statement_types::struct_; }

void method_struct::preprocess(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    storage_of(context).mark_set_as_struct(has_parent(lines));
}

statement_base* method_struct::translate(std::shared_ptr<context_type> const& context, token_lines const& lines) {
    std::string const& name =
        identifier_name(required_root(lines, 1), "Wrong grammar for struct definition, expect <id>");
    statement_list body = translate_body(context, lines);
    for (statement_base* statement : body) {
        int const kind = statement->get_type();
        if (kind == statement_types::function) {
            // Every function of a structure is a member function of "this".
            auto* definition = static_cast<statement_function*>(statement);
            definition->get_function().add_reserve_var("this", true);
            definition->set_member();
        } else if (kind != statement_types::var) {
            throw compile_error("Unexpected statement in structure definition.");
        }
    }
    expression_tree parent = has_parent(lines) ? expression_at(lines, 3) : expression_tree();
    return new statement_struct(name, std::move(parent), std::move(body), context, header_token(lines));
}
}  // namespace tn
