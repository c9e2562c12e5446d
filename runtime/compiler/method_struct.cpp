/*
 * Compiles structure definitions. Preprocess marks the current scope as a structure body, with or
 * without a parent, and translate_block later checks the collected body, turns its functions into
 * member functions and hands everything to a statement_struct. Both steps judge the parent by the
 * length of the header line.
 */
#include "compiler/method_struct.hpp"

#include "compiler/method_support.hpp"
#include "interpreter/statement_function.hpp"
#include "interpreter/statement_struct.hpp"

namespace tn {
using namespace method_support;

namespace {
// The header line "struct E extends E" has five tokens with its end.
bool has_parent(token_line const& header) { return header.size() == 5; }

std::string const& struct_name(token_line const& header) {
    return identifier_name(required_root(header, 1), "Wrong grammar for struct definition, expect <id>");
}
}  // namespace

int method_struct::get_target_type() const { return statement_types::struct_; }

void method_struct::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    storage_of(context).mark_set_as_struct(has_parent(line));
}

void method_struct::check_header(std::shared_ptr<context_type> const&, token_line const& header) {
    // The name is dropped; the call is made for the compile error it raises when the header has no
    // identifier.
    struct_name(header);
}

statement_base* method_struct::translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                               statement_list body) {
    std::string const& name = struct_name(header);
    // A body may hold only function and var statements. The functions are changed in place, before
    // the body is moved into the statement.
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
    // The tokens are struct, name, extends, parent and line end, so the parent is at index 3.
    // Without one, an empty tree is passed.
    expression_tree parent = has_parent(header) ? expression_at(header, 3) : expression_tree();
    return new statement_struct(name, std::move(parent), std::move(body), context, header_token(header));
}
}  // namespace tn
