/*
 * Turns a lambda expression into a script value: the expression becomes the tree of one return
 * statement, that statement the body of a function, and the function the content of a protected
 * callable, wrapped in a method when it names itself.
 */
#include "interpreter/function_lambda.hpp"

#include "interpreter/function.hpp"
#include "interpreter/statement_jump.hpp"
#include "value/callable.hpp"

namespace tn {
tn_impl::any make_lambda(std::shared_ptr<context_type> const& context, std::vector<std::string> const& parameters,
                         bool variadic, bool uses_self, expression_tree::iterator body, std::size_t line) {
    auto* statement = new statement_return(expression_tree(body), context, new token_endline(line));
#ifdef TN_DEBUGGER_HOOKS
    function fn = function::lambda(context, parameters, statement, variadic, uses_self,
                                   "function [lambda](" + join_parameters(parameters) + ")");
    fn.set_declaration(statement);
#else
    function fn = function::lambda(context, parameters, statement, variadic, uses_self);
#endif
    tn_impl::any value = tn_impl::any::make_protect<callable>(fn);
    if (!uses_self) return value;
    // The object stays empty and binds_itself stands in for it, since a method holding itself
    // would be a reference cycle.
    tn_impl::any method = tn_impl::any::make<object_method>(tn_impl::any(), value);
    method.val<object_method>().binds_itself = true;
    method.protect();
    return method;
}
}  // namespace tn
