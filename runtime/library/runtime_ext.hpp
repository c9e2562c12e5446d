#pragma once
// The runtime namespace (global "runtime") and the member namespace of
// context values. init fills both; the functions taking a context are
// members of both, the context value passed first.
//
// Sources: runtime_ext.cpp (registration, version and paths, exceptions,
// hashes, parameter counts), runtime_clock.cpp (clocks, calendar time,
// sleeping), context_ext.cpp (expressions, imports, string literals,
// variable links).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "compiler/token.hpp"
#include "value/any.hpp"

namespace tn {
class callable;
class context_type;
class numeric;
}  // namespace tn

namespace tn_impl::runtime_tn_ext {
using context_ptr = std::shared_ptr<tn::context_type>;

// Fills the runtime namespace, then the context namespace. The asynchronous
// calls are appended to the runtime namespace by their own init, right after.
void init();

std::string get_import_path();
// Writes the version banner and a short notice to standard output.
void info();
// A new exception value with the message: what a script throws.
any exception(std::string const& message);
// The value's hash; the empty value hashes like a null pointer.
unsigned long hash(any const& value);
// The parameter count of a function, without the bound object of a bound
// method; anything else raises tn::lang_error "Not a function.".
tn::numeric argument_count(any const& value);

// Milliseconds since the clock epoch, truncated.
tn::numeric time();
// Calendar time of now (no argument) or of a count of seconds since
// 1970-01-01 00:00:00 UTC, in the local zone or in UTC.
any local_time(std::vector<any>& args);
any utc_time(std::vector<any>& args);
// Sleeps the calling thread; 0 or less returns at once.
void delay(tn::numeric const& milliseconds);

// A new expression value: the text built into a tree, not folded.
any build(context_ptr const& context, std::string const& text);
// The expression evaluated in the context's current scopes.
any solve(context_ptr const& context, tn::expression_tree& expression);
// The context's command-line arguments: the constant array itself, shared.
any cmd_args(context_ptr const& context);
// The namespace of a package or module, or null when the import fails.
any import(context_ptr const& context, std::string const& path, std::string const& name);
any source_import(context_ptr const& context, std::string const& path);
void add_string_literal(context_ptr const& context, std::string const& suffix, tn::callable const& function);
// Makes the variable share the value; unlink_var gives it a copy of its own.
void link_var(context_ptr const& context, std::string const& name, any const& value);
void unlink_var(context_ptr const& context, std::string const& name);
}  // namespace tn_impl::runtime_tn_ext

namespace tn_impl::time_tn_ext {
// Fills the member namespace of time values: one property per field.
void init();
}  // namespace tn_impl::time_tn_ext
