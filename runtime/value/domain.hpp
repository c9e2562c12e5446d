#pragma once
// Named value storage: one scope, one namespace or one structure's members.
// A storage maps names to slot indices; a compiled reference (tn::var_id)
// remembers the slot and the storage's identity record, so it reaches the
// value again without hashing while the record is the same object.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "value/any.hpp"
#include "value/phmap.hpp"

namespace tn {
class domain_type;

// Identity of one storage. Compared by address only; a cached reference keeps
// the record alive, so its address is never reused by another storage.
struct domain_ref {
    explicit domain_ref(domain_type* owner) noexcept : mDomain(owner) {}
    domain_type* mDomain;
};

// A compiled reference to a variable: its name plus the place it was last
// found. The cache fields change during read-only lookups.
class var_id {
public:
    explicit var_id(std::string name) : mName(std::move(name)) {}

    std::string const& get_id() const noexcept { return mName; }
    std::size_t depth() const noexcept { return mDepth; }
    std::size_t slot() const noexcept { return mSlot; }
    std::shared_ptr<domain_ref> const& domain() const noexcept { return mDomainRef; }

private:
    friend class domain_type;
    friend class domain_manager;

    mutable std::size_t mDepth = 0;
    mutable std::size_t mSlot = 0;
    mutable std::shared_ptr<domain_ref> mDomainRef;
    std::string mName;
};

class domain_type {
public:
    using index_type = phmap::flat_hash_map<std::string, std::size_t>;
    using const_iterator = index_type::const_iterator;

    domain_type();
    domain_type(domain_type const& other);
    domain_type(domain_type&& other) noexcept;
    domain_type& operator=(domain_type const&) = delete;
    domain_type& operator=(domain_type&&) = delete;
    ~domain_type();

    // Binds the name: a new name gets a new slot, an existing one is rebound.
    domain_type& add_var(std::string const& name, tn_impl::any const& value);
    // As above; the id then caches this storage and the slot (depth unchanged).
    domain_type& add_var(var_id const& id, tn_impl::any const& value);
    // A definition: refuses (false) to rebind an existing name unless the
    // storage is being re-entered by a loop or the caller overrides.
    bool add_var_optimal(std::string const& name, tn_impl::any const& value, bool override);
    bool add_var_optimal(var_id const& id, tn_impl::any const& value, bool override);

    tn_impl::any& get_var(std::string const& name);
    tn_impl::any const& get_var(std::string const& name) const;
    std::size_t get_slot_id(std::string const& name) const;
    // Meant for names the caller knows are there: only the miss path hashes.
    tn_impl::any& get_var_no_check(var_id const& id) {
        if (id.mDomainRef != mRef) resolve(id);
        return mSlots[id.mSlot];
    }
    tn_impl::any& get_var_no_check(var_id const& id, std::size_t depth) {
        id.mDepth = depth;
        return get_var_no_check(id);
    }
    bool exist(std::string const& name) const noexcept;

    // Enumeration: (name, slot index) entries in the index's own order.
    const_iterator begin() const noexcept { return mIndex.begin(); }
    const_iterator end() const noexcept { return mIndex.end(); }
    tn_impl::any& get_slot(std::size_t slot) noexcept { return mSlots[slot]; }
    tn_impl::any const& get_slot(std::size_t slot) const noexcept { return mSlots[slot]; }
    std::size_t size() const noexcept { return mSlots.size(); }

    // Empties the storage, keeping its capacity. References cached before
    // the clear resolve again by name.
    void clear() noexcept;
    // Empties a storage that is destroyed next (a scope being closed): as
    // clear(), but the identity stays, since no reference can reach the
    // storage once it is gone.
    void release_values() noexcept;

    // Set after each loop pass so a declaration that runs again rebinds.
    void reenter() noexcept { mReplace = true; }
    bool is_reentered() const noexcept { return mReplace; }

    std::shared_ptr<domain_ref> const& get_ref() const noexcept { return mRef; }

private:
    std::size_t bind(std::string const& name, tn_impl::any const& value);
    void resolve(var_id const& id);
    [[noreturn]] static void throw_undefined(std::string const& name);

    index_type mIndex;
    std::shared_ptr<domain_ref> mRef;
    std::vector<tn_impl::any> mSlots;
    bool mReplace = false;
};

// A namespace: a shared object owning one storage. Script code sees it as a
// protected value made by make_namespace.
class name_space {
public:
    name_space();
    explicit name_space(domain_type storage);
    // Shares the source's values; the copy's slots follow the source's
    // enumeration order.
    name_space(name_space const& other);
    name_space& operator=(name_space const&) = delete;
    virtual ~name_space();

    domain_type& get_domain() noexcept { return *mDomain; }
    domain_type const& get_domain() const noexcept { return *mDomain; }

protected:
    domain_type* mDomain;
    bool mNotOwned = false;
};

tn_impl::any make_namespace(std::shared_ptr<name_space> const& ns);
}  // namespace tn
