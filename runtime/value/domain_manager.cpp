#include "value/domain_manager.hpp"

#include "interpreter/struct_builder.hpp"
#include "value/error.hpp"
#include "value/held_back.hpp"
#include "value/type.hpp"

namespace tn {
namespace {
char const* const struct_marker = "__PRAGMA_TN_STRUCT_DEFINITION__";
}

domain_manager::domain_manager(domain_stack* const* activeSlot, std::size_t stackSize) : mActiveSlot(activeSlot) {
    mRecordSets.reserve(64);
    mRecordSets.emplace_back();
    mMain.reserve(stackSize);
    mMain.push();
}

void domain_manager::throw_undefined(std::string const& name) {
    throw runtime_error("Use of undefined variable \"" + name + "\".");
}

void domain_manager::throw_exist(std::string const& name) {
    throw runtime_error("Target domain exist variable \"" + name + "\".");
}

domain_manager& domain_manager::add_record(std::string const& name) {
    record_set& innermost = mRecordSets.back();
    if (!innermost.insert(name).second) throw runtime_error("Redefinition of variable \"" + name + "\".");
    try {
        mRecordLevels[name].push_back(mRecordSets.size() - 1);
    } catch (...) {
        innermost.erase(name);
        throw;
    }
    return *this;
}

void domain_manager::forget_innermost_records() noexcept {
    for (std::string const& name : mRecordSets.back()) {
        auto levels = mRecordLevels.find(name);
        levels->second.pop_back();
        if (levels->second.empty()) mRecordLevels.erase(levels);
    }
}

void domain_manager::remove_set() {
    forget_innermost_records();
    mRecordSets.pop_back();
}

void domain_manager::clear_set() {
    forget_innermost_records();
    mRecordSets.back().clear();
}

std::size_t domain_manager::innermost_record(std::string const& name) const {
    auto levels = mRecordLevels.find(name);
    return levels != mRecordLevels.end() ? levels->second.back() : no_record;
}

void domain_manager::mark_set_as_struct(bool hasParent) {
    add_record(struct_marker);
    if (hasParent) add_record("parent");
}

bool domain_manager::exist_record_in_struct(std::string const& name) const {
    std::size_t const level = innermost_record(name);
    return level != no_record && mRecordSets[level].contains(struct_marker);
}

void domain_manager::define(std::string const& name, tn_impl::any const& value, bool override) {
    if (!active().top().add_var_optimal(name, value, override)) throw_exist(name);
}

void domain_manager::define(var_id const& id, tn_impl::any const& value, bool override) {
    if (!active().top().add_var_optimal(id, value, override)) throw_exist(id.get_id());
}

void domain_manager::define_global(std::string const& name, tn_impl::any const& value) {
    domain_type& global = mMain[0];
    if (global.exist(name)) throw_exist(name);
    global.add_var(name, value);
}

domain_manager& domain_manager::add_buildin_var(std::string const& name, tn_impl::any const& value) {
    add_record(name);
    mBuildinNames.insert(name);
    define_global(name, value);
    return *this;
}

domain_manager& domain_manager::add_buildin_type(std::string const& name,
                                                 std::function<tn_impl::any()> const& constructor,
                                                 std::type_index const& type, std::shared_ptr<name_space> const& ext) {
    add_record(name);
    mBuildinNames.insert(name);
    define_global(name, tn_impl::any::make_protect<type_t>(constructor, type, ext));
    return *this;
}

domain_manager& domain_manager::add_struct(std::string const& name, struct_builder const& builder) {
    define(name, tn_impl::any::make_protect<type_t>(builder, builder.mTypeId), false);
    return *this;
}

tn_impl::any& domain_manager::get_var(std::string const& name) {
    auto search = [&name](domain_stack& stack) -> tn_impl::any* {
        for (std::size_t pos = stack.size(); pos-- > 0;) {
            if (stack[pos].exist(name)) return &stack[pos].get_var(name);
        }
        return nullptr;
    };
    if (domain_stack* own = *mActiveSlot) {
        if (tn_impl::any* slot = search(*own)) return *slot;
    }
    if (tn_impl::any* slot = search(mMain)) return *slot;
    throw_undefined(name);
}

tn_impl::any* domain_manager::find_cached(domain_stack& stack, var_id const& id) noexcept {
    std::size_t const count = stack.size();
    if (id.mDepth < count) {
        domain_type& cached = stack[count - 1 - id.mDepth];
        if (cached.activation() == id.mActivation) return &cached.get_slot(id.mSlot);
    }
    return nullptr;
}

// Three outcomes of the walk are known without it: the innermost scope binds
// the name at the reference's slot in its layout, or find_short_of_walk
// decides.
tn_impl::any* domain_manager::find_uncached(domain_stack& stack, var_id const& id) {
    if (stack.empty()) return nullptr;
    domain_type& top = stack.top();
    if (top.holds(id)) return reached(top, id, 0);
    if (tn_impl::any* slot = find_short_of_walk(stack, id)) return slot;
    return walk(stack, id);
}

// get_var has found neither the cached slot nor, when the cached depth is
// within the stack, the name in the top scope; every other way out starts
// over.
tn_impl::any& domain_manager::lookup(var_id const& id) {
    std::size_t const count = mMain.size();
    if (*mActiveSlot == nullptr && count != 0) [[likely]] {
        if (id.mDepth >= count && mMain.top().holds(id)) return *reached(mMain.top(), id, 0);
        if (tn_impl::any* slot = find_short_of_walk(mMain, id)) return *slot;
    }
    return lookup_anywhere(id);
}

// While a fiber runs, its scopes stand above the main stack's and a
// reference's depth counts both, so that a lookup answers as on one stack: a
// reference still cached in the activation of the scope at its depth is
// found there, the walk decides the rest.
tn_impl::any& domain_manager::lookup_anywhere(var_id const& id) {
    domain_stack* const own = *mActiveSlot;
    tn_impl::any* slot = nullptr;
    if (own == nullptr) {
        slot = find_cached(mMain, id);
        if (slot == nullptr) slot = find_uncached(mMain, id);
    } else {
        std::size_t const above = own->size();
        if (id.mDepth < above) {
            slot = find_cached(*own, id);
        } else {
            std::size_t const count = mMain.size();
            std::size_t const depth = id.mDepth - above;
            if (depth < count && mMain[count - 1 - depth].activation() == id.mActivation)
                slot = &mMain[count - 1 - depth].get_slot(id.mSlot);
        }
        if (slot == nullptr) slot = find_uncached(*own, id);
        if (slot == nullptr && (slot = find_uncached(mMain, id)) != nullptr) id.mDepth += above;
    }
    if (slot == nullptr) throw_undefined(id.get_id());
    return *slot;
}

tn_impl::any* domain_manager::walk(domain_stack& stack, var_id const& id) {
    std::size_t const count = stack.size();
    for (std::size_t depth = 0; depth < count; ++depth) {
        domain_type& domain = stack[count - 1 - depth];
        if (tn_impl::any* slot = domain.find(id)) {
            id.mDepth = depth;
            return slot;
        }
        if (!domain.may_bind_below(id) && depth + 2 < count) depth = count - 2;  // on to the bottom scope
    }
    return nullptr;
}

tn_impl::any& domain_manager::get_var_current(var_id const& id) {
    domain_type& domain = active().top();
    return domain.get_var_no_check(id);
}

tn_impl::any domain_manager::get_var_optimizable(var_id const& id) {
    std::size_t const count = mMain.size();
    if (count == 0 || count != mRecordSets.size()) return {};
    std::size_t const level = innermost_record(id.get_id());
    if (level == no_record) return {};
    domain_type& domain = mMain[level];
    if (!domain.exist(id)) return {};  // declared, not yet given a value
    return domain.get_var_no_check(id);
}

std::shared_ptr<name_space> domain_manager::get_namespace() const {
    auto result = std::make_shared<name_space>();
    if (mMain.empty()) return result;
    domain_type const& global = mMain[0];
    global.for_each_in_order([this, &result](std::string const& name, tn_impl::any const& value) {
        if (!mBuildinNames.contains(name)) result->get_domain().add_var(name, value);
    });
    return result;
}

void domain_manager::forget_compiled_namespaces() {
    if (mMain.empty()) return;
    domain_type& global = mMain[0];
    for (auto const& [name, value] : global.entries()) {
        if (value.type() != typeid(std::shared_ptr<name_space>)) continue;
        auto const& space = value.const_val<std::shared_ptr<name_space>>();
        if (space != nullptr && space->made_by_compiler()) global.remove(name);
    }
}

void domain_manager::release_script_names() noexcept {
    while (!mMain.empty()) {
        // The built-in names are the global domain's first ones.
        bool const global = mMain.size() == 1;
        // A finalizer may open scopes and so move the stack's storages: the
        // top is looked up again for every value, and none is held while
        // one goes.
        // A statement end after each value: what its finalizer held back
        // goes before the next value, while the names declared before it
        // are bound.
        domain_type::release_last_first([this]() -> domain_type& { return mMain.top(); },
                                        [] { tn_impl::at_statement_end(); }, global ? mBuildinNames.size() : 0);
        if (global) return;
        mMain.pop();
    }
}

void domain_manager::clear_all_data() {
    release_script_names();
    while (!mMain.empty()) {
        domain_type::release_last_first([this]() -> domain_type& { return mMain.top(); },
                                        [] { tn_impl::at_statement_end(); });
        mMain.pop();
    }
    mRecordLevels.clear();
    while (!mRecordSets.empty()) {
        mRecordSets.back().clear();
        mRecordSets.pop_back();
    }
}
}  // namespace tn
