/*
 * Turns values into copies another thread can hold, and reports whether it may hold them.
 * make_private copies a value, then calls itself on the contents of an array, list, pair, map or
 * set; any other kind is a leaf that worker_may_hold judges. One refused leaf makes the whole
 * answer false, yet the walk continues, so the remaining values are copied too.
 */
#include "library/async_values.hpp"

#include <memory>
#include <typeinfo>

#include "compiler/expression_value.hpp"
#include "instance/context.hpp"
#include "instance/fiber.hpp"
#include "interpreter/function.hpp"
#include "interpreter/operands.hpp"
#include "interpreter/structure.hpp"
#include "value/callable.hpp"
#include "value/handles.hpp"
#include "value/kinds.hpp"
#include "value/pointer.hpp"
#include "value/stack_guard.hpp"
#include "value/type.hpp"

namespace tn_impl::runtime_tn_ext {
namespace {
// Kinds that reach script values or interpreter state however they are copied.
bool leads_to_interpreter(std::type_info const& type) {
    return type == typeid(tn::structure) || type == typeid(tn::object_method) || type == typeid(tn::type_t) ||
           type == typeid(std::shared_ptr<tn::name_space>) || type == typeid(std::shared_ptr<tn::context_type>) ||
           type == typeid(std::shared_ptr<tn::fiber_type>) || type == typeid(array_iterator) ||
           type == typeid(list_iterator) || type == typeid(tn::tree_type<tn::token_base*>);
}

// Judges a value that is not a container. A callable passes unless it wraps a script function, and
// a pointer passes only when null, since a copied pointer would still lead to the same value.
bool worker_may_hold(any const& value) {
    std::type_info const& type = value.get_holder()->type();
    if (type == typeid(tn::callable)) return tn::script_function_of(value) == nullptr;
    if (type == typeid(tn::pointer)) return value.const_val<tn::pointer>().is_null();
    return !leads_to_interpreter(type);
}

template <typename Sequence>
bool make_elements_private(Sequence& elements) {
    bool shareable = true;
    // The call stands left of &&, so a false from an earlier element does not skip copying this
    // one.
    for (any& element : elements) shareable = make_private(element) && shareable;
    return shareable;
}

template <typename Table, typename Insert>
bool rebuild_private(Table& table, Insert insert) {
    // Keys in a hash table are const and can't be made private in place, so a new table is filled
    // and then replaces the old one.
    Table fresh;
    fresh.reserve(table.size());
    bool shareable = true;
    for (auto const& entry : table) shareable = insert(fresh, entry) && shareable;
    table = std::move(fresh);
    return shareable;
}
}  // namespace

bool make_private(any& value) {
    if (!value.usable()) return true;
    // The data sets the nesting depth and each level recurses through here, so the stack is
    // checked before going deeper.
    check_native_stack();
    // The work is done on a local copy and value is assigned last, so an exception on the way
    // leaves value as it was.
    any copy = value;
    copy.clone();
    std::type_info const& type = copy.get_holder()->type();
    bool shareable;
    if (type == typeid(array_type)) {
        shareable = make_elements_private(copy.val<array_type>());
    } else if (type == typeid(list_type)) {
        shareable = make_elements_private(copy.val<list_type>());
    } else if (type == typeid(pair_type)) {
        pair_type& pair = copy.val<pair_type>();
        shareable = make_private(pair.first);
        shareable = make_private(pair.second) && shareable;
    } else if (type == typeid(hash_map_type)) {
        shareable = rebuild_private(copy.val<hash_map_type>(), [](hash_map_type& fresh, auto const& entry) {
            any key = entry.first;
            any mapped = entry.second;
            bool ok = make_private(key);
            ok = make_private(mapped) && ok;
            fresh.emplace(std::move(key), std::move(mapped));
            return ok;
        });
    } else if (type == typeid(hash_set_type)) {
        shareable = rebuild_private(copy.val<hash_set_type>(), [](hash_set_type& fresh, any const& element) {
            any key = element;
            bool const ok = make_private(key);
            fresh.emplace(std::move(key));
            return ok;
        });
    } else {
        shareable = worker_may_hold(copy);
    }
    value = std::move(copy);
    return shareable;
}

bool make_private(std::vector<any>& args) {
    bool shareable = true;
    for (any& arg : args) shareable = make_private(arg) && shareable;
    return shareable;
}
}  // namespace tn_impl::runtime_tn_ext
