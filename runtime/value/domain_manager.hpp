#pragma once
// The variable storage of one program instance: the main stack of scopes
// (global first), the declaration records the compiler keeps level by level
// with it, and the names the runtime itself put into the global scope.
//
// A running fiber or asynchronous function has its own domain stack; the
// instance keeps a pointer to it in a slot that this manager only reads.
// Definitions go to the active stack (that one when installed, else the main
// stack); lookups search it and then the main stack.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "value/any.hpp"
#include "value/domain.hpp"
#include "value/phmap.hpp"
#include "value/scope_stack.hpp"

namespace tn {
class struct_builder;

class domain_manager {
public:
    using domain_stack = scope_stack;
    using record_set = phmap::flat_hash_set<std::string>;

    domain_manager(domain_stack* const* activeSlot, std::size_t stackSize);
    domain_manager(domain_manager const&) = delete;
    domain_manager& operator=(domain_manager const&) = delete;
    ~domain_manager() = default;

    // Scopes of the active stack.
    void add_domain() { active().push(); }
    void remove_domain() { active().pop(); }
    void reenter_domain() { active().top().reenter(); }
    // Empties the innermost scope, which stays open (a `catch` that binds
    // its name in the scope its `try` used).
    void clear_domain() { active().clear_top(); }

    // Declaration records, used while compiling.
    void add_set() { mRecordSets.emplace_back(); }
    void remove_set();
    domain_manager& add_record(std::string const& name);
    void clear_set();
    void mark_set_as_struct(bool hasParent);
    bool exist_record_in_struct(std::string const& name) const;

    // Definitions in the innermost domain of the active stack; an existing
    // name is refused unless the domain is re-entered or override is set.
    // The name is a std::string, a string literal or a compiled reference.
    template <typename Name>
    domain_manager& add_var(Name const& name, tn_impl::any const& value, bool override = false) {
        static_assert(is_name_form<Name>, "a variable name is text or a compiled reference");
        define(name, value, override);
        return *this;
    }
    template <typename Name>
    void add_var_no_return(Name const& name, tn_impl::any const& value, bool override = false) {
        static_assert(is_name_form<Name>, "a variable name is text or a compiled reference");
        define(name, value, override);
    }
    // Definition in the global domain; an existing name is always refused.
    template <typename Name>
    domain_manager& add_var_global(Name const& name, tn_impl::any const& value) {
        static_assert(std::is_convertible_v<Name const&, std::string const&>, "a variable name is text");
        define_global(name, value);
        return *this;
    }

    // Names the runtime provides; they stay out of get_namespace.
    domain_manager& add_buildin_var(std::string const& name, tn_impl::any const& value);
    domain_manager& add_buildin_type(std::string const& name, std::function<tn_impl::any()> const& constructor,
                                     std::type_index const& type, std::shared_ptr<name_space> const& ext = nullptr);
    domain_manager& add_struct(std::string const& name, struct_builder const& builder);

    // Lookups: the active alternative stack from the innermost domain
    // outward, then the main stack.
    tn_impl::any& get_var(std::string const& name);
    // The two commonest cases are inline: a reference still cached in its
    // scope's activation (a loop reading its function's names), and a name
    // bound in the innermost scope at the reference's slot (a new call
    // reading its parameters). The fiber stacks and all else go out of line.
    // A slot stays bound under its layout for the whole activation, so at
    // the cached depth 0 the second test decides alone.
    tn_impl::any& get_var(var_id const& id) {
        if (*mActiveSlot == nullptr) [[likely]] {
            std::size_t const depth = id.mDepth;
            std::size_t const count = mMain.size();
            if (depth < count) {
                if (depth != 0) {
                    domain_type& cached = mMain[count - 1 - depth];
                    if (cached.activation() == id.mActivation) return cached.get_slot(id.mSlot);
                }
                domain_type& top = mMain[count - 1];
                if (top.holds(id)) return *reached(top, id, 0);
            }
        }
        return lookup(id);
    }
    // The innermost domain of the active stack only.
    tn_impl::any& get_var_current(var_id const& id);
    // The optimiser's compile-time lookup; empty when the value cannot be
    // decided yet.
    tn_impl::any get_var_optimizable(var_id const& id);
    // The global names that are not built-in, values shared.
    std::shared_ptr<name_space> get_namespace() const;
    // Unbinds the global names the compiler bound to the namespaces it made
    // for folding, so that before its namespace statement has run a name is
    // undefined, with the optimizer on or off.
    void forget_compiled_namespaces();

    // Drops every scope and record set; built-in names stay known. The
    // values of each scope go last first, innermost scope first, while the
    // names bound before each stay bound: a finalizer finds every name bound
    // before its value, global functions and built-in names among them. A
    // value that a finalizer stores in a slot not yet reached, or binds anew,
    // goes when the loop reaches it; a name already passed is unbound.
    void clear_all_data();
    // The same, except that the global domain keeps the built-in names: a
    // finalizer that the release of another instance runs later (a
    // package's variable holding an object of this script) still finds them.
    // clear_all_data drops them.
    void release_script_names() noexcept;

    domain_type& current_domain() { return active().top(); }
    domain_type& global_domain() { return mMain[0]; }
    // The global domain's binding of the name, whatever scope runs.
    tn_impl::any& get_global(var_id const& id) {
        domain_type& global = global_domain();
        if (!global.exist(id)) throw_undefined(id.get_id());
        return global.get_var_no_check(id);
    }
    // No fiber or worker lends its scopes and the main stack holds the
    // global domain alone: a definition now is a global one.
    bool at_global_scope() const noexcept { return *mActiveSlot == nullptr && mMain.size() == 1; }
    domain_stack const& main_stack() const noexcept { return mMain; }
    std::vector<record_set> const& record_sets() const noexcept { return mRecordSets; }
    record_set const& buildin_names() const noexcept { return mBuildinNames; }

private:
    template <typename Name>
    static constexpr bool is_name_form =
        std::is_convertible_v<Name const&, std::string const&> || std::is_same_v<Name, var_id>;

    domain_stack& active() noexcept {
        domain_stack* own = *mActiveSlot;
        return own != nullptr ? *own : mMain;
    }

    // get_var past its inline cases: the main stack below its top scope, or
    // anywhere.
    [[gnu::noinline]] tn_impl::any& lookup(var_id const& id);
    tn_impl::any& lookup_anywhere(var_id const& id);

    // The reference found in the storage at the depth, its slot known bound.
    static tn_impl::any* reached(domain_type& storage, var_id const& id, std::size_t depth) noexcept {
        id.mDepth = depth;
        id.mActivation = storage.activation();
        return &storage.get_slot(id.mSlot);
    }

    // The slot of a reference whose cached depth reaches a scope still in the
    // activation where it was found, else null; find_uncached decides the
    // rest, and the reference records the depth the walk from the innermost
    // domain found.
    static tn_impl::any* find_cached(domain_stack& stack, var_id const& id) noexcept;
    static tn_impl::any* find_uncached(domain_stack& stack, var_id const& id);
    // The two outcomes of the walk below a top scope that does not bind the
    // name at the reference's slot that are known without it: the top binds
    // nothing and the scope below it does so, or no scope but the bottom one
    // can bind it and that one does. Null otherwise; the stack is not empty.
    [[gnu::always_inline]] static tn_impl::any* find_short_of_walk(domain_stack& stack, var_id const& id) {
        std::size_t const count = stack.size();
        domain_type& top = stack.top();
        if (top.size() == 0 && count >= 2) {
            domain_type& below = stack[count - 2];
            if (below.holds(id)) return reached(below, id, 1);
        }
        domain_type& bottom = stack[0];
        if (!top.may_bind_here_or_below(id) && bottom.holds(id)) return reached(bottom, id, count - 1);
        return nullptr;
    }
    static tn_impl::any* walk(domain_stack& stack, var_id const& id);

    void define(std::string const& name, tn_impl::any const& value, bool override);
    void define(var_id const& id, tn_impl::any const& value, bool override);
    void define_global(std::string const& name, tn_impl::any const& value);

    [[noreturn]] static void throw_undefined(std::string const& name);
    [[noreturn]] static void throw_exist(std::string const& name);

    // The index of the innermost record set that records the name; none
    // when no set does.
    static constexpr std::size_t no_record = static_cast<std::size_t>(-1);
    std::size_t innermost_record(std::string const& name) const;
    // Takes the names of the innermost record set out of mRecordLevels.
    void forget_innermost_records() noexcept;

    domain_stack* const* mActiveSlot;
    std::vector<record_set> mRecordSets;
    // For every recorded name, the indices of the record sets that record
    // it, innermost last: a lookup does not walk every enclosing set.
    phmap::flat_hash_map<std::string, std::vector<std::size_t>> mRecordLevels;
    domain_stack mMain;
    record_set mBuildinNames;
};
}  // namespace tn
