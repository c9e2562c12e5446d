#pragma once
// The run frame shared by every statement list: the interrupt poll, errors
// located at the innermost statement, scopes, and the return, break and
// continue flags.
#include <cstdint>
#include <exception>

#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_base.hpp"
#include "value/held_back.hpp"
#include "value/stack_guard.hpp"

namespace tn {
inline instance_type& statement_base::instance() const { return *context->instance; }

// What a poll found pending: an interrupt is cleared and the current
// process's interrupt event fires with a null argument; then a deferred run
// end is raised (instance/run_end.hpp).
void take_pending(process_context& process, std::uint8_t pending);

// Before each statement: one atomic byte load when nothing is pending. A
// handler's error, or a deferred run end, leaves as the error of the
// statement about to run.
inline void poll_interrupt() {
    process_context* const process = current_process;
    std::uint8_t const pending = process->sigint_pending.load(std::memory_order_acquire);
    if (pending != 0) [[unlikely]]
        take_pending(*process, pending);
}

// The error of a statement as its list's runner passes it on: a located
// error unchanged; any other standard exception located at the statement
// (line, file path, source text, message); script exceptions and anything
// else untouched. A statement without a context cannot be located, so its
// error passes on to the enclosing statement. Call only inside a handler.
[[noreturn]] void rethrow_located(statement_base const& statement);

// Poll, then run_impl, with the error located at the statement.
inline void run_located(statement_base* statement) {
    try {
        poll_interrupt();
        statement->run_impl();
    } catch (...) {
        rethrow_located(*statement);
    }
    tn_impl::at_statement_end();
}

// Runs the list in order and stops after a statement that leaves the return,
// break or continue flag set; the flag stays set for the construct that
// consumes it. Nested lists run on the native stack: a nesting too deep for
// it raises "Stack overflow.".
inline void run_statement_list(statement_list const& body, runtime_type& runtime) {
    tn_impl::check_native_stack();
    for (statement_base* statement : body) {
        run_located(statement);
        if (runtime.return_flag || runtime.break_flag || runtime.continue_flag) return;
    }
}

// Runs every statement of the list, whatever flags they set (a namespace body).
inline void run_statement_list_unchecked(statement_list const& body) {
    tn_impl::check_native_stack();
    for (statement_base* statement : body) run_located(statement);
}

// A condition read as a boolean ("E0006" for any other type).
inline bool read_condition(runtime_type& runtime, expression_tree const& condition) {
    return runtime.parse_condition(condition.root());
}

// Opens a scope (a new innermost domain of the instance's active domain
// stack) and closes it when destroyed, whatever the exit: the domain's
// names are dropped, its values released from the last to the first.
class scope_guard {
public:
    explicit scope_guard(context_type const& context) : mStorage(context.instance->storage) {
        mStorage.add_domain();
    }
    scope_guard(scope_guard const&) = delete;
    scope_guard& operator=(scope_guard const&) = delete;
    ~scope_guard() { mStorage.remove_domain(); }

private:
    domain_manager& mStorage;
};
}  // namespace tn
