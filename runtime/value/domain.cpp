#include "value/domain.hpp"

#include "value/error.hpp"

namespace tn {

domain_type::domain_type() : mRef(std::make_shared<domain_ref>(this)) {}

domain_type::domain_type(domain_type const& other)
    : mIndex(other.mIndex), mRef(std::make_shared<domain_ref>(this)), mSlots(other.mSlots) {}

// Stacks of storages move their elements when they grow; only running out
// of memory for the new record could make this fail.
domain_type::domain_type(domain_type&& other) noexcept : mRef(std::make_shared<domain_ref>(this)) {
    mIndex.swap(other.mIndex);
    mSlots.swap(other.mSlots);
}

domain_type::~domain_type() {
    mRef->mDomain = nullptr;
    // Members go in reverse order of declaration: the slots, then the
    // reference to the record, then the index.
}

void domain_type::throw_undefined(std::string const& name) {
    throw runtime_error("Use of undefined variable \"" + name + "\".");
}

std::size_t domain_type::bind(std::string const& name, tn_impl::any const& value) {
    auto it = mIndex.find(name);
    if (it != mIndex.end()) {
        mSlots[it->second] = value;  // assigning the same value is a no-op
        return it->second;
    }
    mSlots.push_back(value);
    try {
        mIndex.emplace(name, mSlots.size() - 1);
    } catch (...) {
        mSlots.pop_back();
        throw;
    }
    return mSlots.size() - 1;
}

domain_type& domain_type::add_var(std::string const& name, tn_impl::any const& value) {
    bind(name, value);
    return *this;
}

domain_type& domain_type::add_var(var_id const& id, tn_impl::any const& value) {
    id.mSlot = bind(id.mName, value);
    id.mDomainRef = mRef;
    return *this;
}

bool domain_type::add_var_optimal(std::string const& name, tn_impl::any const& value, bool override) {
    auto it = mIndex.find(name);
    if (it == mIndex.end()) {
        bind(name, value);
        return true;
    }
    if (!mReplace && !override) return false;
    mSlots[it->second] = value;
    return true;
}

bool domain_type::add_var_optimal(var_id const& id, tn_impl::any const& value, bool override) {
    if (id.mDomainRef != mRef) {
        add_var(id, value);
        return true;
    }
    if (mReplace) {
        mSlots[id.mSlot] = value;
        return true;
    }
    if (override) {
        add_var(id, value);
        return true;
    }
    return false;
}

tn_impl::any& domain_type::get_var(std::string const& name) {
    auto it = mIndex.find(name);
    if (it == mIndex.end()) throw_undefined(name);
    return mSlots[it->second];
}

tn_impl::any const& domain_type::get_var(std::string const& name) const {
    return const_cast<domain_type*>(this)->get_var(name);
}

std::size_t domain_type::get_slot_id(std::string const& name) const {
    auto it = mIndex.find(name);
    if (it == mIndex.end()) throw_undefined(name);
    return it->second;
}

// Callers look the name up first; a missing one is still reported rather
// than read past the index.
void domain_type::resolve(var_id const& id) {
    auto it = mIndex.find(id.mName);
    if (it == mIndex.end()) throw_undefined(id.mName);
    id.mSlot = it->second;
    id.mDomainRef = mRef;
}

bool domain_type::exist(std::string const& name) const noexcept {
    return mIndex.contains(name);
}

void domain_type::release_values() noexcept {
    // Erasing entry by entry keeps the index's capacity (clear() may free a
    // large table).
    absl::erase_if(mIndex, [](auto const&) { return true; });
    while (!mSlots.empty()) mSlots.pop_back();
    mReplace = false;
}

void domain_type::clear() noexcept {
    release_values();
    // A reference cached before the clear must not reach a slot index that
    // now belongs to another name (or to nothing): give the storage a new
    // identity when any reference still holds the old one.
    if (mRef.use_count() > 1) {
        mRef->mDomain = nullptr;
        mRef = std::make_shared<domain_ref>(this);
    }
}

name_space::name_space() : mDomain(new domain_type) {}

name_space::name_space(domain_type storage) : mDomain(new domain_type(std::move(storage))) {}

name_space::name_space(name_space const& other) : mDomain(new domain_type) {
    try {
        for (auto const& [name, slot] : other.get_domain()) mDomain->add_var(name, other.get_domain().get_slot(slot));
    } catch (...) {
        delete mDomain;
        throw;
    }
}

name_space::~name_space() {
    if (!mNotOwned) delete mDomain;
}

tn_impl::any make_namespace(std::shared_ptr<name_space> const& ns) {
    return tn_impl::any::make_protect<std::shared_ptr<name_space>>(ns);
}
}  // namespace tn
