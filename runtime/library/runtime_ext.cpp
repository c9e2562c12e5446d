// Registration of the runtime and context namespaces, and the runtime
// members that need no context: version and paths, exceptions, hashes and
// parameter counts.
#include "library/runtime_ext.hpp"

#include <iostream>

#include "binding/tni.hpp"
#include "instance/paths.hpp"
#include "instance/process_context.hpp"
#include "interpreter/function.hpp"
#include "library/extensions.hpp"
#include "library/file_system.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"
#include "value/ext.hpp"
#include "value/numeric.hpp"

namespace tn_impl::runtime_tn_ext {
std::string get_import_path() { return tn::current_process->import_path; }

void info() {
    std::cout << "Tarnic Programming Language Interpreter\nVersion: " << tn::current_process->version << std::endl;
    std::cout << "A dynamically typed scripting language with a tree-walking interpreter.\n"
                 "Scripts import packages (.tnp) and extension modules (.tne) along the import path;\n"
                 "runtime.get_import_path() shows it.\n"
              << std::endl;
}

any exception(std::string const& message) { return any::make<tn::lang_error>(message); }

unsigned long hash(any const& value) { return value.hash(); }

namespace {
// The parameter count of the callable's own function: a script function's
// names, a binding's declared count. Variadic natives count their arguments
// themselves and declare none.
std::size_t declared_count(tn::callable const& function) {
    if (auto const* script = function.get_function().target<tn::function>()) return script->parameters().size();
    if (auto const* native = function.get_function().target<tni>()) return native->get_holder().argument_count();
    throw tn::lang_error("The function takes any number of arguments.");
}
}  // namespace

tn::numeric argument_count(any const& value) {
    if (value.usable() && value.type() == typeid(tn::object_method)) {
        any const& function = value.const_val<tn::object_method>().callable;
        // The bound object fills the first parameter.
        return tn::numeric(static_cast<long long>(declared_count(function.const_val<tn::callable>())) - 1);
    }
    if (value.usable() && value.type() == typeid(tn::callable))
        return tn::numeric(static_cast<long long>(declared_count(value.const_val<tn::callable>())));
    throw tn::lang_error("Not a function.");
}

void init() {
    using kind = tn::callable::types;
    add_namespace(runtime_ext, "time_type", time_ext);
    add_member(runtime_ext, "std_version", any::make_constant<tn::numeric>(tn::current_process->std_version));
    add_native(runtime_ext, "get_sdk_path", &tn::get_sdk_path, kind::normal);
    add_native(runtime_ext, "get_import_path", &get_import_path, kind::request_fold);
    add_native(runtime_ext, "info", &info, kind::normal);
    add_native(runtime_ext, "time", &time, kind::normal);
    add_member(runtime_ext, "local_time", any::make_protect<tn::callable>(&local_time, kind::normal));
    add_member(runtime_ext, "utc_time", any::make_protect<tn::callable>(&utc_time, kind::normal));
    add_native(runtime_ext, "delay", &delay, kind::normal);
    add_native(runtime_ext, "exception", &exception, kind::normal);
    add_native(runtime_ext, "hash", &hash, kind::request_fold);
    add_native(runtime_ext, "build", &build, kind::normal);
    add_native(runtime_ext, "solve", &solve, kind::normal);
    add_native(runtime_ext, "cmd_args", &cmd_args, kind::request_fold);
    // Imports and literal registration read files or change the instance, so
    // the compiler must never run them ahead of time: they are not foldable.
    add_native(runtime_ext, "import", &import, kind::normal);
    add_native(runtime_ext, "source_import", &source_import, kind::normal);
    add_native(runtime_ext, "argument_count", &argument_count, kind::request_fold);
    add_native(runtime_ext, "add_literal", &add_string_literal, kind::normal);
    add_native(runtime_ext, "get_current_dir", &file_system::get_current_dir, kind::normal);

    add_native(context_ext, "build", &build, kind::normal);
    add_native(context_ext, "solve", &solve, kind::normal);
    add_native(context_ext, "cmd_args", &cmd_args, kind::property);
    add_native(context_ext, "import", &import, kind::normal);
    add_native(context_ext, "source_import", &source_import, kind::normal);
    add_native(context_ext, "add_literal", &add_string_literal, kind::normal);
    add_native(context_ext, "link_var", &link_var, kind::normal);
    add_native(context_ext, "unlink_var", &unlink_var, kind::normal);
}
}  // namespace tn_impl::runtime_tn_ext
