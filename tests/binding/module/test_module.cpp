// A small extension module for the binding tests, registered the way real
// modules register their natives.
#include <string>

#include "binding/module_entry.hpp"
#include "binding/module_root.hpp"
#include "binding/register.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"
#include "value/numeric.hpp"

namespace tni_root_namespace {
using tn::callable;
using tn_impl::any;
using tni_namespace_impl::tni_register;

// Reads the process context this module's runtime copy is pointed at.
int precision() { return tn::current_process->output_precision; }

void fail(std::string const& message) { throw tn::lang_error(message); }

// A value made by this runtime copy: an array of a number and a string.
any make_values() {
    tn_impl::array_type items{any(tn::numeric(1)), any(std::string("two"))};
    return any::make<tn_impl::array_type>(std::move(items));
}

// Typed access to a value made by the host, and a value made here put into it.
void append(tn_impl::array_type& items, std::string const& text) { items.push_back(any(text + "!")); }

std::string repeat(std::string const& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

tni_register const register_precision(tni_root_namespace_instance, "precision",
                                      tn_impl::make_numeric_native(&precision, callable::types::normal));
tni_register const register_fail(tni_root_namespace_instance, "fail",
                                 tn_impl::make_numeric_native(&fail, callable::types::normal));
tni_register const register_make_values(tni_root_namespace_instance, "make_values",
                                        tn_impl::make_numeric_native(&make_values, callable::types::normal));
tni_register const register_append(tni_root_namespace_instance, "append",
                                   tn_impl::make_numeric_native(&append, callable::types::normal));

// Registered in the root before its own functions are.
namespace text {
std::shared_ptr<tn::name_space> const instance = tni_namespace_impl::make_sub_namespace(tni_root_namespace_instance, "text");
tni_register const register_repeat(instance, "repeat",
                                   tn_impl::make_numeric_native(&repeat, callable::types::request_fold));
}  // namespace text
}  // namespace tni_root_namespace
