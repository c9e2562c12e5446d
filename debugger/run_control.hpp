#pragma once
// The two errors through which the debugger's event handlers end a run: an
// interrupt and a request to exit. The interpreter wraps them into located
// errors on their way out, so they are recognised by a word in their text.
#include <string_view>

namespace tn_dbg {
inline constexpr char interrupt_word[] = "TN_SIGINT";
inline constexpr char exit_word[] = "TN_DEBUGGER_EXIT";

inline bool mentions(char const* text, std::string_view word) {
    return std::string_view(text).find(word) != std::string_view::npos;
}
}  // namespace tn_dbg
