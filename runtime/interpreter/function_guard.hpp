#pragma once
// The guard of one script call. It pushes an empty return slot, which a
// return statement fills, on the call stack of the current process and pops
// the top slot of whatever process is current when the call ends, normally
// or by an error. In the
// debugger build it also keeps the address of the function's display name on
// the process's function-name stack for the call's time: the name must
// outlive the guard.
#include <string>

#include "instance/process_context.hpp"
#include "value/pointer.hpp"

namespace tn {
class fcall_guard {
public:
#ifdef TN_DEBUGGER_HOOKS
    explicit fcall_guard(std::string const& display_name) {
        process_context& process = *current_process;
        process.stack.push();
        try {
            process.function_name_stack.push_back(&display_name);
        } catch (...) {
            process.stack.pop();
            throw;
        }
    }
#else
    fcall_guard() { current_process->stack.push(); }
#endif
    fcall_guard(fcall_guard const&) = delete;
    fcall_guard& operator=(fcall_guard const&) = delete;

    // A host that emptied the stacks while the call ran (an interrupt) has
    // left nothing to pop.
    ~fcall_guard() {
        process_context& process = *current_process;
        if (!process.stack.empty()) process.stack.pop();
#ifdef TN_DEBUGGER_HOOKS
        if (!process.function_name_stack.empty()) process.function_name_stack.pop_back();
#endif
    }
};
}  // namespace tn
