#pragma once
// A script function: an ordinary or variadic function made by a function
// definition, or a lambda made by the rewriter. A callable value holds a
// copy of it as its function object; calling the callable runs the call
// strategy chosen when the function was built.
//
// The context, the parameter names and the body never change after the
// function is built, so copies share them. A call holds that shared code
// (and with it the context) for as long as it runs: a body that reassigns the
// variable it was called through destroys the callable's copy, not the code
// being run.
//
// The breakpoint flag, the declaring statement and the code's display name
// serve the debugger build; they are declared in both runtime variants so that the
// layout of a held function is the same in both.
#include <memory>
#include <string>
#include <vector>

#include "interpreter/statement_base.hpp"
#include "value/any.hpp"
#include "value/domain.hpp"

namespace tn {
class statement_return;

class function {
public:
    // With `result_used` false a call that ends without a return statement
    // yields the empty value instead of a new null value.
    using strategy_type = tn_impl::any (*)(function const*, std::vector<tn_impl::any>&, bool result_used);

    // The parameter names in call order (one name for a variadic function)
    // and the body's statements; a lambda's body is one return statement
    // whose tree is the lambda's expression.
    struct code_type {
        code_type(std::shared_ptr<context_type> context, std::vector<std::string> names, statement_list statements,
                  std::string display_name);

        std::shared_ptr<context_type> context;
        std::vector<std::string> parameters;
        statement_list body;
        // The parameters as references, whose hashes a call reuses.
        std::vector<var_id> parameter_ids;
        // Debugger build: "function f(a, b)", "function f(a) override",
        // "function [lambda](x)". Kept with the code so that a running call,
        // which holds the code, can show it by address.
        std::string display_name;
    };

    // A function definition: call_vv when variadic, else call_rr.
    static function defined(std::shared_ptr<context_type> context, std::vector<std::string> parameters,
                            statement_list body, bool variadic, std::string display_name = {});
    // A lambda: call_vv when variadic, else call_rl with parameters ("self"
    // included when the builder put it first), else call_el. `self` says the
    // body names "self".
    static function lambda(std::shared_ptr<context_type> context, std::vector<std::string> parameters,
                           statement_return* body, bool variadic, bool self, std::string display_name = {});

    // The callable's entry.
    tn_impl::any operator()(std::vector<tn_impl::any>& args) const { return mStrategy(this, args, true); }
    tn_impl::any call(std::vector<tn_impl::any>& args, bool result_used) const {
        return mStrategy(this, args, result_used);
    }

    // Makes the function a structure member (or not) whose first argument is
    // bound to `name`: put in front of the parameters, or, for a variadic
    // function, bound by the strategy. A parameter already named so raises
    // "Overwrite the default argument \"<name>\"." and changes nothing.
    void add_reserve_var(std::string const& name, bool is_member);

    static tn_impl::any call_rr(function const* fn, std::vector<tn_impl::any>& args, bool result_used);
    static tn_impl::any call_vv(function const* fn, std::vector<tn_impl::any>& args, bool result_used);
    static tn_impl::any call_rl(function const* fn, std::vector<tn_impl::any>& args, bool result_used);
    static tn_impl::any call_el(function const* fn, std::vector<tn_impl::any>& args, bool result_used);

    std::shared_ptr<context_type> const& get_context() const noexcept { return mCode->context; }
    std::vector<std::string> const& parameters() const noexcept { return mCode->parameters; }
    statement_list const& body() const noexcept { return mCode->body; }
    bool is_member() const noexcept { return mIsMember; }
    bool is_variadic() const noexcept { return mIsVariadic; }
    // A lambda without parameters: it opens no scope of its own.
    bool is_parameterless_lambda() const noexcept { return mStrategy == &call_el; }

    std::string const& display_name() const noexcept { return mCode->display_name; }
    // Debugger build: gives the function its declaring statement (the
    // breakpoint flag stays clear).
    void set_declaration(statement_base* statement) noexcept { declaration = statement; }

private:
    function(std::shared_ptr<context_type> context, std::vector<std::string> parameters, statement_list body,
             bool variadic, bool self, strategy_type strategy, std::string display_name);

public:
    // Set and cleared only by the debugger; copied with the function.
    bool breakpoint = false;
    // The function statement, or a lambda's return statement.
    statement_base* declaration = nullptr;

private:
    bool mIsMember = false;
    bool mIsVariadic;
    bool mHasSelf;
    std::shared_ptr<code_type const> mCode;
    strategy_type mStrategy;
};

// The parameter names joined by ", ", as display names list them.
std::string join_parameters(std::vector<std::string> const& names);

// The script function that a callable value runs, or null for a native
// binding or a value that is no callable. The function may be changed only
// in its breakpoint flag.
function* script_function_of(tn_impl::any const& value) noexcept;
}  // namespace tn
