#pragma once
// The run frame of a loop: entering it, one pass over its body with the flag
// handling, and re-entering its scope for the next pass.
#include "interpreter/statement_runner.hpp"

namespace tn {
// A loop starts with no pending break or continue.
inline void enter_loop(runtime_type& runtime) noexcept {
    runtime.break_flag = false;
    runtime.continue_flag = false;
}

// One pass over the body, each statement as the list runner runs it. After a
// statement, tested in this order: a set return flag ends the loop and stays
// set for the call that consumes it; a set break flag is cleared and ends the
// loop; a set continue flag is cleared and ends the pass. False when the loop
// ends.
inline bool run_pass(statement_list const& body, runtime_type& runtime) {
    for (statement_base* statement : body) {
        run_located(statement);
        if (runtime.return_flag) return false;
        if (runtime.break_flag) {
            runtime.break_flag = false;
            return false;
        }
        if (runtime.continue_flag) {
            runtime.continue_flag = false;
            return true;
        }
    }
    return true;
}

// After each pass: the next pass's definitions replace the names of this one
// in the loop's innermost scope.
inline void end_pass(runtime_type& runtime) { runtime.storage.reenter_domain(); }

// A whole pass: the interrupt poll, the body, then the scope re-entered for
// the next pass. False when the loop ends.
inline bool next_pass(statement_list const& body, runtime_type& runtime) {
    poll_interrupt();
    if (!run_pass(body, runtime)) return false;
    end_pass(runtime);
    return true;
}
}  // namespace tn
