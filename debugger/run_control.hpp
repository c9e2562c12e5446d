#pragma once
// The two errors through which the debugger's event handlers end a run: an
// interrupt and a request to exit. The runtime knows them too (it lets them
// through where it swallows other failures).
#include "instance/run_end.hpp"

namespace tn_dbg {
using tn::exit_word;
using tn::interrupt_word;
using tn::mentions;
}  // namespace tn_dbg
