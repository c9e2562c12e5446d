#pragma once
// Collection of the process-wide object registries. Collecting destroys
// every registered token, statement, grammar method and module handle, and
// with them the values and contexts they hold, without running script code:
// nothing of the programs that used them may be used afterwards. A module's
// library stays loaded.
#include <memory>

namespace tn {
class context_type;

// Collects every registry.
void collect_garbage();

// The end of a run: empties the current process's call stack, then releases
// the globals of the context's program and then those of the files its
// imports ran. Their finalizers run: the last script code of the run. The
// context itself stays; a null context only empties the call stack.
void release_globals(std::shared_ptr<context_type> const& context);

// Ends the run (release_globals), releases the context (breaking the
// reference cycle between context, compiler and instance, and the caller's
// reference) and then collects every registry.
void collect_garbage(std::shared_ptr<context_type>& context);
}  // namespace tn
