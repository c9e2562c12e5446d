#pragma once
// The fatal errors through which a host's event handlers end a run: the
// debugger's exit handler and interrupt handlers throw them. The interpreter
// wraps them into located errors on their way out, so they are recognised by
// a word in their text. Code that swallows failures (runtime.import, say)
// lets them through, so the run still ends.
//
// A destructor lets nothing through: where a "finalize" raised one, the
// "finalize" stops and the error is deferred. It waits in the current process
// context and in every context that one was forked from, and the next poll
// (before a statement or a call) that runs outside every "finalize" raises
// it: a point inside one could not end the run, its destructor would swallow
// the error again. So the run ends before the script's next statement runs;
// a "finalize" running at that point completes first. A host forgets what
// still waits once the run has ended.
#include <cstdint>
#include <exception>
#include <string_view>

namespace tn {
struct process_context;

inline constexpr char interrupt_word[] = "TN_SIGINT";
inline constexpr char exit_word[] = "TN_DEBUGGER_EXIT";

// The bits of process_context::sigint_pending.
inline constexpr std::uint8_t interrupt_requested = 1;
inline constexpr std::uint8_t run_end_deferred = 2;

inline bool mentions(char const* text, std::string_view word) {
    return std::string_view(text).find(word) != std::string_view::npos;
}

inline bool ends_run(char const* text) { return mentions(text, interrupt_word) || mentions(text, exit_word); }

// Keeps the error that ends the run for the next poll outside a "finalize",
// in the current context and the contexts it was forked from. The first
// error deferred is the one raised.
void defer_run_end(std::exception_ptr end) noexcept;

// The poll's part: rethrows the deferred error unless a "finalize" runs on
// this flow of control (then it waits on).
void raise_deferred_run_end(process_context& process);

// Forgets what waits: the run it would end has ended.
void drop_deferred_run_end(process_context& process) noexcept;
}  // namespace tn
