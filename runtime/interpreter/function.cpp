// Building script functions and turning them into structure members.
#include "interpreter/function.hpp"

#include <utility>

#include "interpreter/operands.hpp"
#include "interpreter/statement_jump.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"

namespace tn {
// By the time the loop runs, names has been moved from, so it walks the parameters member instead.
// Each id lands at the index of its name, which lets a call pair ids and arguments by position.
function::code_type::code_type(std::shared_ptr<context_type> context, std::vector<std::string> names,
                               statement_list statements, std::string display_name)
    : context(std::move(context)),
      parameters(std::move(names)),
      body(std::move(statements)),
      display_name(std::move(display_name)) {
    parameter_ids.reserve(parameters.size());
    for (std::string const& name : parameters) parameter_ids.emplace_back(name);
}

function::function(std::shared_ptr<context_type> context, std::vector<std::string> parameters, statement_list body,
                   bool variadic, bool self, strategy_type strategy, std::string display_name)
    : mIsVariadic(variadic),
      mHasSelf(self),
      mCode(std::make_shared<code_type const>(std::move(context), std::move(parameters), std::move(body),
                                              std::move(display_name))),
      mStrategy(strategy) {}

function function::defined(std::shared_ptr<context_type> context, std::vector<std::string> parameters,
                           statement_list body, bool variadic, std::string display_name) {
    return function(std::move(context), std::move(parameters), std::move(body), variadic, false,
                    variadic ? &call_vv : &call_rr, std::move(display_name));
}

function function::lambda(std::shared_ptr<context_type> context, std::vector<std::string> parameters,
                          statement_return* body, bool variadic, bool self, std::string display_name) {
    // Variadic is tested first because such a function also has a name in its list. A lambda with
    // the names x and y gets call_rl and its own scope, while one with an empty list gets call_el
    // and opens none.
    strategy_type const strategy = variadic ? &call_vv : !parameters.empty() ? &call_rl : &call_el;
    statement_list statements;
    statements.push_back(body);
    return function(std::move(context), std::move(parameters), std::move(statements), variadic, self, strategy,
                    std::move(display_name));
}

namespace {
#ifdef TN_DEBUGGER_HOOKS
// "function f(a, b)" with the reserved name put first: "function f(this, a, b)",
// "function f(this, ...args)" for a variadic function, "function f(this)".
std::string member_display_name(std::string const& name, std::string const& reserved, bool variadic,
                                std::size_t parameter_count) {
    // In "function f(a, b) override" the brackets give the head "function f(", the old list "a, b"
    // and the tail ") override", so a suffix survives. A name without a proper pair comes back
    // unchanged.
    std::size_t const open = name.find('(');
    std::size_t const close = name.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return name;
    std::string const head = name.substr(0, open + 1);
    std::string const old = name.substr(open + 1, close - open - 1);
    std::string const tail = name.substr(close);
    if (variadic) return head + reserved + ", ..." + old + tail;
    // The count already includes the reserved name, so 2 means one parameter of its own; with 1
    // the old list is empty and a comma would dangle.
    if (parameter_count >= 2) return head + reserved + ", " + old + tail;
    return head + reserved + tail;
}
#endif
}  // namespace

void function::add_reserve_var(std::string const& name, bool is_member) {
    if (mIsVariadic) {
#ifdef TN_DEBUGGER_HOOKS
        std::string renamed = member_display_name(mCode->display_name, name, true, mCode->parameters.size());
        mCode = std::make_shared<code_type const>(mCode->context, mCode->parameters, mCode->body, std::move(renamed));
#endif
        // The name is not stored for a variadic function: this flag alone makes call_vv bind the
        // first argument to "this" before it collects the rest.
        mIsMember = is_member;
        return;
    }
    std::vector<std::string> parameters;
    parameters.reserve(mCode->parameters.size() + 1);
    parameters.push_back(name);
    for (std::string const& parameter : mCode->parameters) {
        // Thrown while only the local list has grown, so mCode and mIsMember keep their old state.
        if (parameter == name) throw runtime_error("Overwrite the default argument \"" + name + "\".");
        parameters.push_back(parameter);
    }
#ifdef TN_DEBUGGER_HOOKS
    std::string renamed = member_display_name(mCode->display_name, name, false, parameters.size());
#else
    std::string renamed;
#endif
    // The code is const and may be shared with copies and running calls, so it is replaced, not
    // edited. From now on the argument count includes the reserved one: f(a, b) must be called
    // with three.
    mCode = std::make_shared<code_type const>(mCode->context, std::move(parameters), mCode->body, std::move(renamed));
    mIsMember = is_member;
}

std::string join_parameters(std::vector<std::string> const& names) {
    std::string text;
    for (std::string const& name : names) {
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

function* script_function_of(tn_impl::any const& value) noexcept {
    callable const* target = tn_impl::held<callable>(value);
    if (target == nullptr) return nullptr;
    return const_cast<function*>(target->script());
}
}  // namespace tn
