#pragma once
// One command cycle: prompt, read a line, run the command its first word
// names. The top level and every stop of a running script run the same cycle.
#include <string>

#include "value/any.hpp"

namespace tn_dbg {
// False when the command asks to leave the current loop.
bool tarnic_debugger();
// The script path followed by the words of the text, as ordinary strings.
tn_impl::array_type split(std::string const& text);
// Fills func_map with every command under its full and short word.
void register_commands();
}  // namespace tn_dbg
