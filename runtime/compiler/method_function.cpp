/*
 * Compiles function definitions and return lines. A definition is handled in two passes over the
 * same header: preprocess checks the parameters and records them in the compile-time scope, and
 * translate_block collects them again, without those checks, for the statement_function that takes
 * over the body. Both passes get the name and the argument list from read_header, and nothing is
 * kept in the method object between them. Return lines have two grammar methods that build the
 * same kind of statement, with a null constant standing in when no expression is given.
 */
#include "compiler/method_function.hpp"

#include <string>
#include <vector>

#include "compiler/method_support.hpp"
#include "compiler/tree_nodes.hpp"
#include "interpreter/function.hpp"
#include "interpreter/statement_function.hpp"
#include "interpreter/statement_jump.hpp"
#include "value/pointer.hpp"

namespace tn {
using namespace method_support;

namespace {
using iterator = expression_tree::iterator;

token_base* required(iterator node) {
    token_base* token = token_of(node);
    if (token == nullptr) throw internal_error("Null pointer accessed.");
    return token;
}

// The header "function f(a, b)": a call whose left child names the function
// and whose right child is the argument list.
struct function_header {
    // Both pointers refer into the tokens of the header line and own nothing, so a header must not
    // be used after those tokens are gone.
    std::string const* name;
    tree_list const* parameters;
};

// Checks the shape from the outside in: the root must be a call, its left child an identifier, its
// right child an argument list. A wrong kind of token is a compile error, while an absent one is
// an internal error. For f() the argument list token must still be there, with no elements in it.
function_header read_header(token_line const& line) {
    token_base* call = required_root(line, 1);
    if (call->get_type() != token_types::signal ||
        static_cast<token_signal const*>(call)->get_signal() != signal_types::call)
        throw compile_error("Wrong grammar for function definition.");
    iterator const root = expression_at(line, 1).root();
    token_base* name = required(root.left());
    if (name->get_type() != token_types::id)
        throw compile_error("Wrong grammar for function definition, expect function name.");
    token_base* arguments = required(root.right());
    if (arguments->get_type() != token_types::arglist)
        throw compile_error("Wrong grammar for function definition, expect argument list.");
    return {&static_cast<token_id const*>(name)->get_name(), &static_cast<token_arglist const*>(arguments)->get_list()};
}

bool contains(std::vector<std::string> const& names, std::string const& name) {
    for (std::string const& known : names)
        if (known == name) return true;
    return false;
}

// A header is read while the enclosing scope is the innermost one, so the
// member rewrite leaves a member function's parameters alone; a parameter
// named like a member of the structure being defined is refused here.
void refuse_member_name(domain_manager const& storage, std::string const& name) {
    if (storage.exist_record_in_struct(name))
        throw compile_error("Symbol collision with structure member \"" + name + "\".");
}

// The header line "function E override" has four tokens with its end.
bool is_override(token_line const& header) { return header.size() == 4; }

#ifdef TN_DEBUGGER_HOOKS
// For the name f, the single parameter a and the override flag this gives "function f(a)
// override".
std::string display_name(std::string const& name, std::vector<std::string> const& parameters, bool override) {
    return "function " + name + "(" + join_parameters(parameters) + ")" + (override ? " override" : "");
}
#endif
}  // namespace

int method_function::get_target_type() const { return statement_types::function; }

// Declares the parameters, so the names are known in the scope when the body's lines are compiled.
// The function's own name is checked by read_header but not recorded here. The first bad parameter
// throws, and the ones before it stay recorded.
void method_function::preprocess(std::shared_ptr<context_type> const& context, token_line const& line) {
    function_header const header = read_header(line);
    domain_manager& storage = storage_of(context);
    std::vector<std::string> names;
    bool variadic = false;
    for (expression_tree const& parameter : *header.parameters) {
        token_base* token = required(parameter.root());
        compiler_type::try_fix_this_deduction(parameter.root());
        if (token->get_type() == token_types::id) {
            std::string const& name = static_cast<token_id const*>(token)->get_name();
            // The checks come before add_record, so a refused name is neither recorded nor added
            // to the list that later parameters are compared with.
            refuse_member_name(storage, name);
            if (variadic) throw compile_error("Redefinition of function argument(Multi-define of vargs).");
            if (contains(names, name)) throw compile_error("Redefinition of function argument.");
            storage.add_record(name);
            names.push_back(name);
        } else if (token->get_type() == token_types::vargs) {
            // A variadic parameter has to be the only one. After a plain parameter a, the list
            // already holds a name and the variadic one is refused here; a plain parameter that
            // follows a variadic one is refused by the flag test in the branch above. A second
            // variadic parameter also fails here, since the first one is in the list.
            if (!names.empty()) throw compile_error("Redefinition of function argument(Multi-define of vargs).");
            std::string const& name = static_cast<token_vargs const*>(token)->get_id();
            refuse_member_name(storage, name);
            storage.add_record(name);
            names.push_back(name);
            variadic = true;
        } else {
            throw compile_error("Unexpected element in function argument list.");
        }
    }
}

// Collects the names in header order, with a variadic parameter adding its name like a plain one
// and setting the flag as well. Other tokens are passed over without an error, because refusing
// them is the job of preprocess.
statement_base* method_function::translate_block(std::shared_ptr<context_type> const& context,
                                                 token_line const& line, statement_list body) {
    function_header const header = read_header(line);
    std::vector<std::string> parameters;
    bool variadic = false;
    for (expression_tree const& parameter : *header.parameters) {
        token_base const* token = token_of(parameter.root());
        if (token == nullptr) continue;
        if (token->get_type() == token_types::id) {
            parameters.push_back(static_cast<token_id const*>(token)->get_name());
        } else if (token->get_type() == token_types::vargs) {
            parameters.push_back(static_cast<token_vargs const*>(token)->get_id());
            variadic = true;
        }
    }
    bool const override = is_override(line);
#ifdef TN_DEBUGGER_HOOKS
    // The text is built in a statement of its own because the next one moves the parameter list
    // away, and the order in which constructor arguments are evaluated is not fixed.
    std::string text = display_name(*header.name, parameters, override);
    return new statement_function(*header.name, std::move(text), std::move(parameters), std::move(body), override,
                                  variadic, context, header_token(line));
#else
    return new statement_function(*header.name, std::move(parameters), std::move(body), override, variadic, context,
                                  header_token(line));
#endif
}

int method_return::get_target_type() const { return statement_types::return_; }

statement_base* method_return::translate(std::shared_ptr<context_type> const& context, token_line const& line) {
    return new statement_return(expression_at(line, 1), context, header_token(line));
}

// Reports the same target type as the method for a return with a value, since both build a
// statement_return.
int method_return_no_value::get_target_type() const { return statement_types::return_; }

statement_base* method_return_no_value::translate(std::shared_ptr<context_type> const& context,
                                                  token_line const& line) {
    expression_tree null_tree;
    // The tree gets a single value token holding a protected null pointer, so the statement
    // receives an expression here just as it does for a return with a value.
    null_tree.emplace_root_left(null_tree.root(), new token_value(tn_impl::any::make_protect<pointer>(null_pointer)));
    return new statement_return(std::move(null_tree), context, header_token(line));
}
}  // namespace tn
