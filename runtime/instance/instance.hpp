#pragma once
// The program of one context: the evaluator's state plus the link back to
// the owning context. An instance compiles source files into its statement
// list, runs that list, writes the program dump, resolves imports of script
// packages and extension modules, and offers the compile-time definition
// checks and run-time definitions that grammar methods and statements use.
//
// Sources: instance.cpp (compile, interpret, dump), import.cpp (imports),
// definitions.cpp (variable definitions and using).
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>

#include "interpreter/runtime.hpp"

namespace tn {
class context_type;
class name_space;

class instance_type : public runtime_type {
public:
    // A top-level context's instance: its storage uses this instance's own
    // fiber stack slot.
    instance_type(std::shared_ptr<context_type> context, std::size_t stack_size);
    // A sub-context's instance: its storage uses the parent instance's slot.
    instance_type(std::shared_ptr<context_type> context, domain_stack*& slot, std::size_t stack_size);
    ~instance_type();

    // ---- Programs ----

    // Compiles the file at `path`, appending its statements. A file that does
    // not open as a regular file raises tn::fatal_error
    // path + ": No such file or directory".
    void compile(std::string const& path);
    // Compiles the whole stream (utf8 unless the source switches).
    void compile(std::istream& source);
    // Runs every statement of the list from the front. A script exception
    // leaves as tn::fatal_error "Uncaught exception: ..."; any other standard
    // error as a tn::exception located at its statement.
    void interpret();
    // The header, metadata and the dump of every top-level statement.
    void dump_ast(std::ostream& out);

    // ---- Imports (import.cpp) ----

    // The namespace of the package or module `name`, searched along the
    // ":"-separated directory list `path`; compiled, run or loaded once per
    // directory and compiler.
    std::shared_ptr<name_space> import(std::string const& path, std::string const& name);
    // The namespace of the script or module file at `path`.
    std::shared_ptr<name_space> source_import(std::string const& path);
    // Destroys the domains of the stack a fiber installed, innermost first,
    // and empties the slot.
    void clear_context();

    // ---- Variable definitions and using (definitions.cpp) ----

    void check_declar_var(iterator node, bool record);
    void check_define_var(iterator node, bool record, bool constant);
    void check_define_structured_binding(iterator node, bool record);
    void parse_define_var(iterator node, bool constant, bool link);
    void parse_define_structured_binding(iterator node, bool constant, bool link);
    void parse_using(iterator node, bool override);

    std::shared_ptr<context_type> context;

private:
    // Compiles and runs a file in a new sub-context, reading the symbol map
    // `tsym_file` first when one is given; the compiler works in the
    // sub-context meanwhile. A file whose import is already running raises
    // "Circular import of \"<path>\".".
    std::shared_ptr<context_type> run_in_subcontext(std::string const& path, std::string const* tsym_file);
};
}  // namespace tn
