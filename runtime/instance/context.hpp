#pragma once
// One interpreter: its compiler (shared with the sub-contexts made for
// imports), its program instance, the source lines and path of the file
// being compiled, the package the file declares and the command-line
// arguments. Contexts are always held by std::shared_ptr; the compiler, the
// instance and the global "context" value refer back to their context, so a
// host releases a top-level context with tn::collect_garbage.
#include <deque>
#include <memory>
#include <string>

#include "value/any.hpp"

namespace tn {
class compiler_type;
class instance_type;

class context_type {
public:
    // Destroyed last: the fields below go first, in reverse order.
    std::shared_ptr<compiler_type> compiler;
    std::shared_ptr<instance_type> instance;
    // One entry per physical source line: entry n - 1 is line n.
    std::deque<std::string> file_buff;
    std::string file_path = "<Unknown>";
    // Set by the file's package line; empty when it declares none.
    std::string package_name;
    // A constant array of the command-line arguments.
    tn_impl::any cmd_args;
};

// A new top-level context: a new compiler with the statement grammar, a new
// instance holding the built-in globals, and the arguments as a constant
// array. Fills the library's member namespaces on first use.
std::shared_ptr<context_type> create_context(std::deque<tn_impl::any> const& arguments);

// A context that runs a package or source file for `parent`: it shares the
// parent's compiler and arguments and has built-in globals of its own.
std::shared_ptr<context_type> create_subcontext(std::shared_ptr<context_type> const& parent);

// The value of one expression text, evaluated in the context.
tn_impl::any eval(std::shared_ptr<context_type> const& context, std::string const& text);
// The same, except that a lone name is one of the global names, whatever
// scope runs: what a function breakpoint names.
tn_impl::any eval_global_name(std::shared_ptr<context_type> const& context, std::string const& text);
}  // namespace tn
