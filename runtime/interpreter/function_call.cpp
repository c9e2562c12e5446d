// The four call strategies of script functions.
//
// Every call polls for an interrupt and checks the native stack first, so
// unbounded recursion ends in "Stack overflow." at the statement that made
// the innermost call. A call keeps the function's shared code and context
// for its whole time (see function.hpp), binds the argument values
// themselves (shared, never copied), and leaves the scope stack, the call
// stack and the return, break and continue flags as it found them, also when
// an error leaves it.
#include <string>
#include <utility>

#include "interpreter/function.hpp"
#include "interpreter/function_guard.hpp"
#include "interpreter/operand.hpp"
#include "interpreter/statement_jump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"
#include "value/stack_guard.hpp"
#ifdef TN_DEBUGGER_HOOKS
#include "interpreter/debugger_hooks.hpp"
#endif

namespace tn {
namespace {
using tn_impl::any;
using code_ptr = std::shared_ptr<function::code_type const>;

var_id const this_name("this");
var_id const self_name("self");

void enter_call() {
    poll_interrupt();
    tn_impl::check_native_stack();
}

[[noreturn]] void throw_wrong_count(std::size_t expected, std::size_t provided) {
    throw runtime_error("Wrong size of arguments. Expected " + std::to_string(expected) + ", provided " +
                        std::to_string(provided));
}

// The call guard, and in the debugger build the function-entry hook when
// the function has a breakpoint. The hook runs before any argument is bound.
class call_guard {
public:
#ifdef TN_DEBUGGER_HOOKS
    // The name stays on the stack by address: it belongs to the code that
    // the call holds for longer than its guard.
    explicit call_guard(function const& fn) : mGuard(fn.display_name()) {
        if (fn.breakpoint) {
            // Copied: the hook may run code that drops the function.
            std::string const name = fn.display_name();
            tn_debugger_func_callback(name, fn.declaration);
        }
    }
#else
    explicit call_guard(function const&) noexcept {}
#endif

private:
    fcall_guard mGuard;
};

void bind_parameters(domain_type& scope, std::vector<var_id> const& names, std::vector<any> const& args) {
    scope.bind_parameters(names.data(), args.data(), names.size());
}

// A body runs with no jump pending and leaves the caller's as it found it:
// a finalizer run while a return or break unwinds its scope must neither
// end early on that jump nor consume it.
class jump_guard {
public:
    explicit jump_guard(runtime_type& runtime) noexcept
        : mRuntime(runtime),
          mReturn(runtime.return_flag),
          mBreak(runtime.break_flag),
          mContinue(runtime.continue_flag) {
        runtime.return_flag = runtime.break_flag = runtime.continue_flag = false;
    }
    jump_guard(jump_guard const&) = delete;
    jump_guard& operator=(jump_guard const&) = delete;
    ~jump_guard() {
        mRuntime.return_flag = mReturn;
        mRuntime.break_flag = mBreak;
        mRuntime.continue_flag = mContinue;
    }

private:
    runtime_type& mRuntime;
    bool mReturn;
    bool mBreak;
    bool mContinue;
};

// Lambdas take the guard only in the debugger build.
#ifdef TN_DEBUGGER_HOOKS
using lambda_guard = call_guard;
#else
struct lambda_guard {
    explicit lambda_guard(function const&) noexcept {}
};
#endif

// Runs the body until a return statement sets the flag, which is consumed;
// the result is the value that statement put in the call's return slot,
// null when none ran (the empty value when the caller drops the result).
any run_body(runtime_type& runtime, statement_list const& body, bool result_used) {
    for (statement_base* statement : body) {
        run_located(statement);
        if (runtime.return_flag) {
            runtime.return_flag = false;
            stack_type<any>& slots = current_process->stack;
            if (slots.empty()) break;
            return std::move(slots.top());
        }
    }
    if (!result_used) return {};
    return any::make<pointer>(null_pointer);
}

// A lambda's value: its return statement's expression, evaluated in the
// scopes as they are; an error is located at that statement, and its end is
// a statement end (value/held_back.hpp).
any evaluate_lambda(runtime_type& runtime, statement_list const& body) {
    auto const* statement = static_cast<statement_return const*>(body.front());
    any result = [&] {
        try {
            return read_operand(runtime, statement->get_tree().root());
        } catch (...) {
            rethrow_located(*statement);
        }
    }();
    tn_impl::at_statement_end();
    return result;
}
}  // namespace

any function::call_rr(function const* fn, std::vector<any>& args, bool result_used) {
    enter_call();
    code_ptr const code = fn->mCode;
    context_type const& context = *code->context;
    if (args.size() != code->parameters.size()) throw_wrong_count(code->parameters.size(), args.size());
    instance_type& instance = *context.instance;
    scope_guard scope(context);
    call_guard guard(*fn);
    jump_guard jumps(instance);
    bind_parameters(instance.storage.current_domain(), code->parameter_ids, args);
    return run_body(instance, code->body, result_used);
}

any function::call_vv(function const* fn, std::vector<any>& args, bool result_used) {
    enter_call();
    code_ptr const code = fn->mCode;
    context_type const& context = *code->context;
    // A member function binds its object to "this", a lambda that names
    // "self" itself to "self": both arrive first.
    var_id const* const reserved = fn->mIsMember ? &this_name : fn->mHasSelf ? &self_name : nullptr;
    if (reserved != nullptr && args.empty())
        throw runtime_error("Wrong size of arguments. Expected at least 1, provided 0");
    instance_type& instance = *context.instance;
    scope_guard scope(context);
    call_guard guard(*fn);
    jump_guard jumps(instance);
    domain_type& domain = instance.storage.current_domain();
    std::size_t first = 0;
    if (reserved != nullptr) {
        domain.add_var(*reserved, args[0]);
        first = 1;
    }
    any collected = any::make<tn_impl::array_type>();
    tn_impl::array_type& elements = collected.val<tn_impl::array_type>();
    for (std::size_t i = first; i < args.size(); ++i) elements.push_back(args[i]);
    domain.add_var(code->parameter_ids.front(), collected);
    return run_body(instance, code->body, result_used);
}

any function::call_rl(function const* fn, std::vector<any>& args, bool) {
    enter_call();
    code_ptr const code = fn->mCode;
    context_type const& context = *code->context;
    if (args.size() != code->parameters.size()) throw_wrong_count(code->parameters.size(), args.size());
    instance_type& instance = *context.instance;
    scope_guard scope(context);
    lambda_guard guard(*fn);
    bind_parameters(instance.storage.current_domain(), code->parameter_ids, args);
    return evaluate_lambda(instance, code->body);
}

any function::call_el(function const* fn, std::vector<any>& args, bool) {
    enter_call();
    if (!args.empty())
        throw runtime_error("Wrong size of arguments. Expected none, provided " + std::to_string(args.size()));
    code_ptr const code = fn->mCode;
    context_type const& context = *code->context;
    lambda_guard guard(*fn);
    return evaluate_lambda(*context.instance, code->body);
}
}  // namespace tn
