#include "binding/invoke.hpp"

#include <typeinfo>

#include "value/error.hpp"

namespace tn_impl {
invoke_target resolve_invoke_target(any const& function) {
    std::type_info const& type = function.type();
    if (type == typeid(tn::callable)) return {&function.const_val<tn::callable>(), nullptr};
    if (type == typeid(tn::object_method)) {
        tn::object_method const& method = function.const_val<tn::object_method>();
        return {&method.callable.const_val<tn::callable>(), &method.object};
    }
    throw tn::runtime_error("Invoke non-callable object.");
}
}  // namespace tn_impl
