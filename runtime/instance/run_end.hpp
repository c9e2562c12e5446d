#pragma once
// The fatal errors through which a host's event handlers end a run: the
// debugger's exit handler and interrupt handlers throw them. The interpreter
// wraps them into located errors on their way out, so they are recognised by
// a word in their text. Code that swallows failures (runtime.import, say)
// lets them through, so the run still ends.
#include <string_view>

namespace tn {
inline constexpr char interrupt_word[] = "TN_SIGINT";
inline constexpr char exit_word[] = "TN_DEBUGGER_EXIT";

inline bool mentions(char const* text, std::string_view word) {
    return std::string_view(text).find(word) != std::string_view::npos;
}

inline bool ends_run(char const* text) { return mentions(text, interrupt_word) || mentions(text, exit_word); }
}  // namespace tn
