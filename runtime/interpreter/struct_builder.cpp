// Structure types: recording inheritance and building instances.
#include "interpreter/struct_builder.hpp"

#include <utility>

#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/operands.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/structure.hpp"
#include "value/error.hpp"
#include "value/stack_guard.hpp"

namespace tn {
using tn_impl::any;
using tn_impl::held;

phmap::flat_hash_map<std::size_t, std::size_t> struct_builder::mParentMap;
std::uint64_t struct_builder::mCount = 0;

namespace {
[[noreturn]] void throw_inherit_itself() { throw runtime_error("Can not inherit itself."); }

// The parent expression's value, which must be a type value.
any parent_type(runtime_type& runtime, expression_tree const& parent) {
    any value = runtime.parse_expr(parent.root(), false);
    if (held<type_t>(value) == nullptr) throw runtime_error("Target is not a type.");
    return value;
}
}  // namespace

struct_builder::struct_builder(type_id const& id, std::shared_ptr<context_type> context, std::string name,
                               expression_tree parent, statement_list body)
    : mTypeId(id),
      mDefinition(std::make_shared<definition const>(
          definition{std::move(context), std::move(name), std::move(parent), std::move(body)})) {}

void struct_builder::do_inherit() {
    std::shared_ptr<definition const> const def = mDefinition;
    if (def->parent.empty()) return;
    any const value = parent_type(*def->context->instance, def->parent);
    type_id const& parent = value.const_val<type_t>().id;
    std::size_t const self = mTypeId.structure_id();
    std::size_t const base = parent.structure_id();
    if (&parent == &mTypeId || base == self) throw_inherit_itself();
    if (base == 0) throw runtime_error("Target is not a struct.");
    // A chain of parents that leads back here would make the type its own
    // ancestor (and the walk below endless): refused before anything changes.
    for (auto up = mParentMap.find(base); up != mParentMap.end(); up = mParentMap.find(up->second)) {
        if (up->second == self) throw_inherit_itself();
    }
    std::size_t ancestor = base;
    while (true) {
        type_id::inherit_map[ancestor].insert(self);
        auto up = mParentMap.find(ancestor);
        if (up == mParentMap.end()) break;
        ancestor = up->second;
    }
    mParentMap[self] = base;
}

any struct_builder::operator()() {
    // Held for the whole build: the body may drop the type value that holds this builder.
    std::shared_ptr<definition const> const def = mDefinition;
    type_id const id = mTypeId;
    tn_impl::check_native_stack();
    runtime_type& runtime = *def->context->instance;
    scope_guard scope(*def->context);
    if (!def->parent.empty()) {
        any const type_value = parent_type(runtime, def->parent);
        type_t const& parent_type = type_value.const_val<type_t>();
        // The type itself, or one that derives from it, would build itself for ever.
        if (parent_type.id.is_a(id)) throw_inherit_itself();
        any parent = parent_type.constructor();
        structure const* inherited = held<structure>(parent);
        if (inherited == nullptr) throw runtime_error("Target is not a struct.");
        parent.protect();
        domain_type& members = runtime.storage.current_domain();
        domain_type const& parent_members = inherited->members();
        parent_members.for_each_in_order(
            [&members](std::string const& name, any const& value) { members.add_var(name, value); });
        members.add_var("parent", parent);
    }
    for (statement_base* statement : def->body) run_located(statement);
    return any::make<structure>(id, def->name, runtime.storage.current_domain());
}
}  // namespace tn
