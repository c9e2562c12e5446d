#pragma once
// Steps the grammar methods share: reading a line's expressions, the
// statement position, identifiers and error locations.
#include <cstddef>
#include <memory>

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/statement_base.hpp"
#include "value/error.hpp"

namespace tn::method_support {
// The tree of the expression at position `k` of a line (1 after a leading
// keyword, 3 and 5 for the second and third expressions, 0 for an
// expression line).
inline expression_tree& expression_at(token_line const& line, std::size_t k) {
    return static_cast<token_expr*>(line.at(k))->get_tree();
}

// The token at the root of that expression.
inline token_base* root_token(token_line const& line, std::size_t k) { return expression_at(line, k).root().data(); }

// The same, which must be present.
inline token_base* required_root(token_line const& line, std::size_t k) {
    token_base* token = root_token(line, k);
    if (token == nullptr) throw internal_error("Null pointer accessed.");
    return token;
}

// The token that positions the statements a method builds: the end-of-line
// token of its (header) line.
inline token_base const* header_token(token_line const& line) { return line.back(); }

// The name of an identifier token; anything else raises the compile error.
inline std::string const& identifier_name(token_base const* token, char const* wrong_grammar) {
    if (token == nullptr || token->get_type() != token_types::id) throw compile_error(wrong_grammar);
    return static_cast<token_id const*>(token)->get_name();
}

// The source text of a line for an error's location; nothing for a line the
// context has not recorded.
inline std::string const& source_line(context_type const& context, std::size_t line) {
    static std::string const none;
    return line >= 1 && line <= context.file_buff.size() ? context.file_buff[line - 1] : none;
}

// The storage that holds the compile-time scopes.
inline domain_manager& storage_of(std::shared_ptr<context_type> const& context) { return context->instance->storage; }
}  // namespace tn::method_support
