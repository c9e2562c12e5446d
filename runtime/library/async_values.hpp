#pragma once
// Arguments of a call that runs on a worker thread. Reference counts are
// plain integers, so a worker may only touch values that no other thread
// holds: its arguments are copied until no proxy is shared with the caller.
#include <vector>

#include "value/any.hpp"

namespace tn_impl::runtime_tn_ext {
// Replaces the value with a copy that shares no proxy with the caller's
// values, containers (their keys included) copied element by element.
// False when the value holds something that leads to script code or to the
// interpreter's state (a script function, a structure, a pointer to a value,
// a namespace, a context, a fiber, an iterator, an expression): a call with
// such a value stays on the interpreter's thread.
bool make_private(any& value);

// make_private for every argument; false when any of them answered false.
bool make_private(std::vector<any>& args);
}  // namespace tn_impl::runtime_tn_ext
