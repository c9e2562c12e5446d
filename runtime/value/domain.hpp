#pragma once
// Named value storage: one scope, one namespace or one structure's members.
// A storage maps names to slot indices; a compiled reference (tn::var_id)
// remembers the slot and the storage's identity, so it reaches the value
// again without hashing while the identity is the same.
//
// A layout is the sequence of names a storage gives its slots, known by a
// number: storages whose names came in the same order share it (a storage
// records the layout of each prefix of its names), so a reference cached in
// one storage reaches the slot in all of them, such as the scopes of one
// function at every depth of a recursion. A cleared storage keeps its index
// entries (and so its layout) and only drops the values; slots at or past
// the bound count are unbound. Binding a different name at a slot the layout
// already assigned goes back to the layout of the bound names first.
//
// An activation is one use of a storage: while it lasts, a slot once bound
// stays bound to its name, so a reference cached in it reaches the slot with
// no other test (the fast paths of domain_manager trust it alone). So
// whatever unbinds a slot or moves a name to another slot ends it, and the
// storage takes a number never handed out before: a clear that unbinds
// names, take_last, add_var_last's reordering, and moving the contents out
// (the storage moved from renews: a scope stack keeps it to serve the next
// scope opened at its height). A storage built or copied starts an
// activation of its own. A storage moved into is the one moved from: a scope
// whose stack grew and moved it keeps its activation and its run state (the
// loop's replace flag, the name filters), so what a reference found in it
// stays found and every lookup and definition answers as if the stack had
// not grown; only a storage emptied to serve a later scope starts anew.
// A clear keeps an activation under which nothing is bound: nothing was
// ever bound under it, so no reference can have cached it. The compiler's
// scopes are storages of the same stacks as the running code's, so no
// reference the compiler cached, nor one cached in an earlier use of a
// scope, ever matches a scope opened later.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "value/any.hpp"
#include "value/phmap.hpp"

namespace tn {
class domain_type;

// The hash of a variable name. A fixed function, the same in every runtime
// copy, so a reference can carry its name's hash from the compiler to any
// storage.
std::size_t hash_name(char const* text, std::size_t size) noexcept;

struct name_hasher {
    std::size_t operator()(std::string const& name) const noexcept { return hash_name(name.data(), name.size()); }
};

// A compiled reference to a variable: its name and the name's hash, plus the
// place it was last found. The cache fields change during read-only lookups.
class var_id {
public:
    explicit var_id(std::string name) : mName(std::move(name)), mHash(hash_name(mName.data(), mName.size())) {}

    std::string const& get_id() const noexcept { return mName; }
    std::size_t hash() const noexcept { return mHash; }
    std::size_t depth() const noexcept { return mDepth; }
    std::size_t slot() const noexcept { return mSlot; }
    // The layout of the names up to and including this one in the storage
    // the slot belongs to; 0 before the first lookup.
    std::uint64_t identity() const noexcept { return mIdentity; }
    // The activation of the storage where the name was last found or bound.
    std::uint64_t activation() const noexcept { return mActivation; }

private:
    friend class domain_type;
    friend class domain_manager;

    mutable std::size_t mDepth = 0;
    mutable std::size_t mSlot = 0;
    mutable std::uint64_t mIdentity = 0;
    mutable std::uint64_t mActivation = 0;
    std::string mName;
    std::size_t mHash;
};

// A power-of-two size makes indexing a stack of scopes a shift.
class alignas(64) domain_type {
public:
    using index_type = phmap::flat_hash_map<std::string, std::size_t, name_hasher>;

    domain_type();
    domain_type(domain_type const& other);
    domain_type(domain_type&& other) noexcept;
    domain_type& operator=(domain_type const&) = delete;
    domain_type& operator=(domain_type&&) = delete;
    ~domain_type();

    // Binds the name: a new name gets a new slot, an existing one is rebound.
    domain_type& add_var(std::string const& name, tn_impl::any const& value);
    // As above; the id then caches this storage and the slot (depth unchanged).
    // Binding the parameters of every call comes here: the commonest case,
    // the layout's next name with room for its value, is inline.
    domain_type& add_var(var_id const& id, tn_impl::any const& value) {
        std::size_t const bound = mSlots.size();
        if (id.mSlot == bound && bound < mIndex.size() && bound < mSlots.capacity() &&
            mLayouts[bound + 1] == id.mIdentity) [[likely]] {
            if (bound == mSlots.capacity()) __builtin_unreachable();
            mSlots.push_back(value);
            id.mActivation = mActivation;
            return *this;
        }
        return bind_other(id, value);
    }
    // Binds the parameters of a call in a fresh storage. When the storage's
    // layout already begins with these names in this order (the same
    // function was called at this height before), the last name's cached
    // layout proves it for all of them, and the values go in at once.
    void bind_parameters(var_id const* ids, tn_impl::any const* values, std::size_t count) {
        if (count != 0 && mSlots.empty() && count < mLayouts.size()) {
            var_id const& last = ids[count - 1];
            if (last.mSlot == count - 1 && mLayouts[count] == last.mIdentity) {
                mSlots.insert(mSlots.end(), values, values + count);
                return;
            }
        }
        for (std::size_t i = 0; i < count; ++i) add_var(ids[i], values[i]);
    }
    // Binds the name as the last bound one: a name bound before moves past
    // the names bound after it, under a new activation. A namespace takes
    // its place so in the order its scope releases its values in.
    void add_var_last(std::string const& name, tn_impl::any const& value);
    // A definition: refuses (false) to rebind an existing name unless the
    // storage is being re-entered by a loop or the caller overrides.
    bool add_var_optimal(std::string const& name, tn_impl::any const& value, bool override);
    bool add_var_optimal(var_id const& id, tn_impl::any const& value, bool override);

    tn_impl::any& get_var(std::string const& name);
    tn_impl::any const& get_var(std::string const& name) const;
    std::size_t get_slot_id(std::string const& name) const;
    // Meant for names the caller knows are there: only the miss path hashes.
    tn_impl::any& get_var_no_check(var_id const& id) {
        if (!holds(id)) resolve(id);
        id.mActivation = mActivation;
        return mSlots[id.mSlot];
    }
    tn_impl::any& get_var_no_check(var_id const& id, std::size_t depth) {
        id.mDepth = depth;
        return get_var_no_check(id);
    }
    bool exist(std::string const& name) const noexcept;
    // Unbinds the name, if bound, under a new activation; the names bound
    // after it keep their order. Its value goes last.
    void remove(std::string const& name);
    // As above, through the reference's cache and hash: no hashing at all.
    bool exist(var_id const& id) const noexcept {
        if (holds(id)) return true;
        if ((mMask & mask_bit(id.mHash)) == 0) return false;
        auto it = mIndex.find(id.mName, id.mHash);
        return it != mIndex.end() && it->second < mSlots.size();
    }
    // The reference's slot when the name is bound here (the reference then
    // caches it), else null.
    tn_impl::any* find(var_id const& id) noexcept {
        if (!holds(id) && !locate(id)) return nullptr;
        id.mActivation = mActivation;
        return &mSlots[id.mSlot];
    }
    // The cached slot is bound here and holds the name: no hashing.
    bool holds(var_id const& id) const noexcept {
        return id.mSlot < mSlots.size() && mLayouts[id.mSlot + 1] == id.mIdentity;
    }

    // The bound names with their values in the order they were bound (the
    // slots' order), the same in every run. A copy: the caller may run
    // script code that changes or frees the storage meanwhile.
    std::vector<std::pair<std::string, tn_impl::any>> entries() const;
    // Calls visit(name, value) for every bound name in the same order,
    // allocating nothing for up to 32 names. visit may run script code that
    // changes the storage: the walk goes on from the next slot in the
    // storage's new state.
    template <typename Visit>
    void for_each_in_order(Visit&& visit) const;
    tn_impl::any& get_slot(std::size_t slot) noexcept { return mSlots[slot]; }
    tn_impl::any const& get_slot(std::size_t slot) const noexcept { return mSlots[slot]; }
    std::size_t size() const noexcept { return mSlots.size(); }

    // Empties the storage, keeping its capacity and layout, and starts a new
    // activation. A scope stack empties its scopes so to use them again.
    // The names are unbound before any value goes, and the values go last
    // first: a finalizer run meanwhile finds none of them, and no reference
    // cached before reaches a slot.
    void clear() noexcept {
        release_values([this]() -> domain_type& { return *this; });
    }

    // clear() of a storage that the finalizers its values run may move (a
    // scope of a stack that grows when they open scopes): the storage is
    // looked up again through `storage()` after the values go, and nothing
    // of it is held meanwhile.
    template <typename Storage>
    static void release_values(Storage&& storage) noexcept {
        std::vector<tn_impl::any> values;
        while (storage().take_values(values)) {
            while (!values.empty()) values.pop_back();
        }  // until no finalizer bound a name meanwhile
        storage().keep_capacity(values);
    }

    // Unbinds the last bound name and hands over its value, under a new
    // activation so that no reference cached before reaches the slot.
    tn_impl::any take_last() noexcept {
        tn_impl::any value = std::move(mSlots.back());
        mSlots.pop_back();
        mActivation = new_identity();
        return value;
    }

    // Empties the storage last bound first, each value going as its name is
    // unbound, while the names before stay bound: the end of a run releases
    // scopes and namespaces so. A namespace that only its name holds lets go
    // of its own values first, in the same way, while that name stays bound.
    // What a finalizer stores meanwhile into a name still bound goes with
    // it. The storage is looked up again through `storage()` for every
    // value, as for release_values. `after_each` runs after each value has
    // gone. The first `keep` names of the storage stay bound.
    template <typename Storage, typename After>
    static void release_last_first(Storage&& storage, After&& after_each, std::size_t keep = 0) noexcept;
    template <typename Storage>
    static void release_last_first(Storage&& storage) noexcept {
        release_last_first(storage, [] {});
    }

    // Set after each loop pass so a declaration that runs again rebinds.
    void reenter() noexcept { mReplace = true; }
    bool is_reentered() const noexcept { return mReplace; }

    // The layout of all the names. Layout numbers and activations come from
    // one counter and are never reused.
    std::uint64_t identity() const noexcept { return mLayouts.empty() ? empty_layout : mLayouts.back(); }
    std::uint64_t activation() const noexcept { return mActivation; }

    // Scope stacks only: the name filter of the scopes between this one and
    // the bottom scope, both excluded. A clear bit proves none of them binds
    // a name, so a lookup may go straight to the bottom.
    std::uint64_t own_filter() const noexcept { return mMask; }
    std::uint64_t filter_below() const noexcept { return mBelowMask; }
    void set_filter_below(std::uint64_t filter) noexcept { mBelowMask = filter; }
    bool may_bind_below(var_id const& id) const noexcept { return (mBelowMask & mask_bit(id.mHash)) != 0; }
    bool may_bind_here_or_below(var_id const& id) const noexcept {
        return ((mMask | mBelowMask) & mask_bit(id.mHash)) != 0;
    }

private:
    // One bit of a 64-bit filter per name hash: most misses of a lookup by
    // reference end on the filter.
    static std::uint64_t mask_bit(std::size_t hash) noexcept { return std::uint64_t{1} << (hash >> 58); }
    static std::uint64_t new_identity() noexcept;
    // The reference remembers the slot and the layout of the names up to it.
    void cache(var_id const& id, std::size_t slot) const noexcept {
        id.mSlot = slot;
        id.mIdentity = mLayouts[slot + 1];
    }
    // Binding a bound name again moves the value it had to `replaced`: the
    // caller releases it last, once it is done with the storage, since a
    // finalizer the release runs may move or free it (a deep recursion
    // growing the stack of scopes, a structure whose members these are).
    std::size_t bind(std::string const& name, std::size_t hash, tn_impl::any const& value, tn_impl::any& replaced);
    domain_type& bind_other(var_id const& id, tn_impl::any const& value);
    void rebind(std::size_t slot, tn_impl::any const& value, tn_impl::any& replaced) {
        replaced = std::move(mSlots[slot]);
        mSlots[slot] = value;
    }

    void resolve(var_id const& id);
    bool locate(var_id const& id) const noexcept;
    // The last bound value when it is a namespace that binds names and that
    // nothing but this slot holds, else null.
    std::shared_ptr<name_space> last_namespace_to_empty() const noexcept;
    // Forgets the names of unbound slots, under a new layout.
    void drop_unbound() noexcept;
    // Unbinds every name, under a new activation, and hands the values over
    // to `into` (empty); false when nothing was bound.
    bool take_values(std::vector<tn_impl::any>& into) noexcept {
        mReplace = false;
        if (mSlots.empty()) return false;
        mActivation = new_identity();
        into.swap(mSlots);
        return true;
    }
    // Takes back the emptied storage take_values handed over, so that the
    // next activation does not allocate.
    void keep_capacity(std::vector<tn_impl::any>& emptied) noexcept {
        if (mSlots.empty() && emptied.capacity() > mSlots.capacity()) mSlots.swap(emptied);
    }
    [[noreturn]] static void throw_undefined(std::string const& name);

    // Every name of the layout; those whose slot index is at or past the
    // slots' size are unbound.
    index_type mIndex;
    std::vector<tn_impl::any> mSlots;
    // The layout of the first k names at position k, the empty one first;
    // no entry at all while the storage never had a name.
    std::vector<std::uint64_t> mLayouts;
    static constexpr std::uint64_t empty_layout = 1;
    std::uint64_t mActivation;
    std::uint64_t mMask = 0;
    std::uint64_t mBelowMask = 0;
    bool mReplace = false;
};

// A namespace: a shared object owning one storage. Script code sees it as a
// protected value made by make_namespace.
class name_space {
public:
    name_space();
    explicit name_space(domain_type storage);
    // Shares the source's values, bound in the source's order.
    name_space(name_space const& other);
    name_space& operator=(name_space const&) = delete;
    virtual ~name_space();

    domain_type& get_domain() noexcept { return *mDomain; }
    domain_type const& get_domain() const noexcept { return *mDomain; }

    // Releases the values as release_last_first does. A namespace's values
    // go so when it goes: one nested in it goes at its place among them.
    void release_values() noexcept;

    // Made by running a namespace statement, so its values are the run's.
    // A compiled tree never holds such a namespace (the folder reads
    // through it only), so that when the run ends its name is the last to
    // hold it and its values go while the name stays bound.
    bool made_by_run() const noexcept { return mMadeByRun; }
    void set_made_by_run() noexcept { mMadeByRun = true; }
    // Made by the compiler from a namespace body's constants and functions,
    // for the folder to read through while it compiles the rest of the file.
    // The run never sees it: its namespace statement binds the run's own.
    bool made_by_compiler() const noexcept { return mMadeByCompiler; }
    void set_made_by_compiler() noexcept { mMadeByCompiler = true; }

protected:
    domain_type* mDomain;
    bool mNotOwned = false;
    bool mMadeByRun = false;
    bool mMadeByCompiler = false;
};

tn_impl::any make_namespace(std::shared_ptr<name_space> const& ns);

template <typename Visit>
void domain_type::for_each_in_order(Visit&& visit) const {
    absl::InlinedVector<std::string const*, 32> names;
    std::uint64_t layout = 0;
    std::size_t bound = 0;
    for (std::size_t slot = 0;; ++slot) {
        if (layout != identity() || bound != mSlots.size() || names.size() != bound) {
            // First, or the storage changed meanwhile: its names again.
            layout = identity();
            bound = mSlots.size();
            names.assign(bound, nullptr);
            for (auto const& [name, at] : mIndex)
                if (at < bound) names[at] = &name;
        }
        if (slot >= bound) return;
        visit(*names[slot], mSlots[slot]);
    }
}

// The namespaces being emptied are kept innermost last, in a loop rather
// than a recursion, so that namespaces nested to any depth go in a bounded
// native stack.
template <typename Storage, typename After>
void domain_type::release_last_first(Storage&& storage, After&& after_each, std::size_t keep) noexcept {
    std::vector<std::shared_ptr<name_space>> emptying;
    for (;;) {
        domain_type& current = emptying.empty() ? storage() : emptying.back()->get_domain();
        if (current.size() <= (emptying.empty() ? keep : 0)) {
            if (emptying.empty()) return;
            emptying.pop_back();  // emptied: its name goes next
            continue;
        }
        if (std::shared_ptr<name_space> inner = current.last_namespace_to_empty()) {
            try {
                emptying.push_back(std::move(inner));
                continue;
            } catch (...) {
                // Without the memory to keep it, it goes with its name.
            }
        }
        {
            tn_impl::any const value = current.take_last();
        }  // the value goes here, its name unbound
        after_each();
    }
}
}  // namespace tn
