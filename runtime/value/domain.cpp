#include "value/domain.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "value/error.hpp"

namespace tn {
namespace {
std::uint64_t mix(std::uint64_t h) noexcept {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}
}  // namespace

std::size_t hash_name(char const* text, std::size_t size) noexcept {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ size;
    while (size >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text, 8);
        h = mix(h ^ word);
        text += 8;
        size -= 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, text, size);
    return mix(h ^ tail);
}

namespace {
// Every runtime copy (the host's and each extension module's) numbers its
// storages on its own, while a reference may meet storages of several
// copies. Each copy starts at a random one of 2^47 blocks, so the ranges of
// two copies meet with a chance of about 2^-26 even after 2^20 blocks
// (2^36 numbers) each.
std::uint64_t first_block() noexcept {
    std::uint64_t seed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&first_block)) ^
                         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (std::uint64_t{device()} << 32) | device();
    } catch (...) {
        // The address and the clock must do.
    }
    return (mix(seed) >> 17) + 1;
}
}  // namespace

// Worker threads make storages too; numbers only need to be unique. Each
// thread takes them in blocks, so that opening a scope costs no atomic
// operation. The numbers below the first block are never handed out; the
// empty layout's is one of them.
namespace {
struct identity_block {
    std::uint64_t next = 0;
    std::uint64_t end = 0;
};
thread_local identity_block identities;

// Takes a new block and the first number of it.
[[gnu::noinline]] std::uint64_t take_identity_block(identity_block& range) noexcept {
    constexpr std::uint64_t block = std::uint64_t{1} << 16;
    static std::atomic<std::uint64_t> next_block{first_block()};
    std::uint64_t const first = next_block.fetch_add(1, std::memory_order_relaxed) * block;
    range.next = first + 1;
    range.end = first + block;
    return first;
}
}  // namespace

std::uint64_t domain_type::new_identity() noexcept {
    identity_block& range = identities;
    if (range.next != range.end) [[likely]] return range.next++;
    return take_identity_block(range);
}

namespace {
// The layouts met so far by the storages of this thread, each known by the
// layout before its last name and that name. Past the bound a new layout is
// no more recorded: it gets a number of its own, shared with no storage.
struct layout_step {
    std::uint64_t parent;
    std::string name;
    bool operator==(layout_step const&) const = default;
};

struct layout_step_hasher {
    std::size_t operator()(layout_step const& step) const noexcept {
        return mix(step.parent ^ hash_name(step.name.data(), step.name.size()));
    }
};

constexpr std::size_t recorded_layouts = 16384;

std::uint64_t next_layout(std::uint64_t parent, std::string const& name, std::uint64_t (*fresh)()) {
    thread_local phmap::flat_hash_map<layout_step, std::uint64_t, layout_step_hasher> steps;
    layout_step step{parent, name};
    auto found = steps.find(step);
    if (found != steps.end()) return found->second;
    std::uint64_t const layout = fresh();
    if (steps.size() < recorded_layouts) steps.emplace(std::move(step), layout);
    return layout;
}
}  // namespace

static_assert((sizeof(domain_type) & (sizeof(domain_type) - 1)) == 0, "a scope's size is a power of two");

domain_type::domain_type() : mActivation(new_identity()) {}

domain_type::domain_type(domain_type const& other)
    : mIndex(other.mIndex),
      mSlots(other.mSlots),
      mLayouts(other.mLayouts),
      mActivation(new_identity()),
      mMask(other.mMask) {
    drop_unbound();
}

// Stacks of storages move their elements when they grow: the storage moved
// into is the same scope, run state and activation included. The one moved
// from is emptied, so its activation ends.
domain_type::domain_type(domain_type&& other) noexcept
    : mIndex(std::move(other.mIndex)),
      mSlots(std::move(other.mSlots)),
      mLayouts(std::move(other.mLayouts)),
      mActivation(other.mActivation),
      mMask(other.mMask),
      mBelowMask(other.mBelowMask),
      mReplace(other.mReplace) {
    other.mIndex.clear();
    other.mSlots.clear();
    other.mLayouts.clear();
    other.mMask = 0;
    other.mBelowMask = 0;
    other.mReplace = false;
    other.mActivation = new_identity();
}

domain_type::~domain_type() = default;

void domain_type::throw_undefined(std::string const& name) {
    throw runtime_error("Use of undefined variable \"" + name + "\".");
}

void domain_type::drop_unbound() noexcept {
    std::size_t const bound = mSlots.size();
    if (mIndex.size() == bound) return;
    // Erasing entry by entry keeps the index's capacity.
    mMask = 0;
    absl::erase_if(mIndex, [this, bound](auto const& entry) {
        if (entry.second >= bound) return true;
        mMask |= mask_bit(hash_name(entry.first.data(), entry.first.size()));
        return false;
    });
    mLayouts.resize(bound + 1);
}

std::size_t domain_type::bind(std::string const& name, std::size_t hash, tn_impl::any const& value,
                              tn_impl::any& replaced) {
    std::size_t const bound = mSlots.size();
    auto it = mIndex.find(name, hash);
    if (it != mIndex.end()) {
        if (it->second < bound) {
            std::size_t const slot = it->second;
            rebind(slot, value, replaced);  // binding the same value again is a no-op
            return slot;
        }
        if (it->second == bound) {  // the layout's next name
            mSlots.push_back(value);
            return bound;
        }
        drop_unbound();
    } else if (mIndex.size() != bound) {
        drop_unbound();
    }
    // What may fail comes before any change.
    if (mLayouts.empty()) mLayouts.push_back(empty_layout);
    mLayouts.reserve(bound + 2);
    std::uint64_t const layout = next_layout(mLayouts.back(), name, &new_identity);
    mSlots.push_back(value);
    try {
        mIndex.emplace(name, bound);
    } catch (...) {
        mSlots.pop_back();
        throw;
    }
    mLayouts.push_back(layout);
    mMask |= mask_bit(hash);
    return bound;
}

domain_type& domain_type::add_var(std::string const& name, tn_impl::any const& value) {
    tn_impl::any replaced;
    bind(name, hash_name(name.data(), name.size()), value, replaced);
    return *this;
}

void domain_type::add_var_last(std::string const& name, tn_impl::any const& value) {
    std::size_t const hash = hash_name(name.data(), name.size());
    auto const found = mIndex.find(name, hash);
    std::size_t const bound = mSlots.size();
    if (found == mIndex.end() || found->second + 1 >= bound) {
        tn_impl::any replaced;
        bind(name, hash, value, replaced);
        return;
    }
    std::size_t const from = found->second;
    drop_unbound();
    // The names from the moved one on, in their new order, and the layouts
    // of the prefixes ending with them: what may fail comes before any change.
    std::vector<std::string const*> names(bound - from);
    for (auto const& [each, slot] : mIndex) {
        if (slot > from) names[slot - from - 1] = &each;
    }
    names.back() = &mIndex.find(name, hash)->first;
    std::vector<std::uint64_t> layouts(names.size());
    std::uint64_t parent = mLayouts[from];
    for (std::size_t i = 0; i < names.size(); ++i) parent = layouts[i] = next_layout(parent, *names[i], &new_identity);

    std::rotate(mSlots.begin() + from, mSlots.begin() + from + 1, mSlots.end());
    for (std::size_t i = 0; i < names.size(); ++i) {
        mIndex.find(*names[i])->second = from + i;
        mLayouts[from + i + 1] = layouts[i];
    }
    mActivation = new_identity();
    mSlots.back() = value;  // last: releasing the old value may run script code
}

// Binding other than at the layout's next slot with room for the value.
domain_type& domain_type::bind_other(var_id const& id, tn_impl::any const& value) {
    tn_impl::any replaced;
    std::size_t const count = mSlots.size();
    if (id.mSlot < mIndex.size() && mLayouts[id.mSlot + 1] == id.mIdentity && id.mSlot <= count) {
        // The layout gave this name the slot: no hashing.
        if (id.mSlot == count)
            mSlots.push_back(value);
        else
            rebind(id.mSlot, value, replaced);
    } else {
        cache(id, bind(id.mName, id.mHash, value, replaced));
    }
    id.mActivation = mActivation;
    return *this;
}

bool domain_type::add_var_optimal(std::string const& name, tn_impl::any const& value, bool override) {
    std::size_t const hash = hash_name(name.data(), name.size());
    auto it = mIndex.find(name, hash);
    if (it == mIndex.end() || it->second >= mSlots.size()) {
        tn_impl::any replaced;
        bind(name, hash, value, replaced);
        return true;
    }
    if (!mReplace && !override) return false;
    // The last step: what the slot held goes once the storage is done with.
    mSlots[it->second] = value;
    return true;
}

// A reference last found or bound in this activation counts as defined here.
bool domain_type::add_var_optimal(var_id const& id, tn_impl::any const& value, bool override) {
    if (id.mActivation != mActivation) {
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

std::vector<std::pair<std::string, tn_impl::any>> domain_type::entries() const {
    std::size_t const bound = mSlots.size();
    std::vector<std::pair<std::string, tn_impl::any>> result(bound);
    for (auto const& [name, slot] : mIndex) {
        if (slot < bound) result[slot] = {name, mSlots[slot]};
    }
    return result;
}

tn_impl::any& domain_type::get_var(std::string const& name) {
    auto it = mIndex.find(name);
    if (it == mIndex.end() || it->second >= mSlots.size()) throw_undefined(name);
    return mSlots[it->second];
}

tn_impl::any const& domain_type::get_var(std::string const& name) const {
    return const_cast<domain_type*>(this)->get_var(name);
}

std::size_t domain_type::get_slot_id(std::string const& name) const {
    auto it = mIndex.find(name);
    if (it == mIndex.end() || it->second >= mSlots.size()) throw_undefined(name);
    return it->second;
}

bool domain_type::locate(var_id const& id) const noexcept {
    // A reused scope keeps the names of its last use: an empty one is
    // common and has nothing to find.
    if (mSlots.empty() || (mMask & mask_bit(id.mHash)) == 0) return false;
    auto it = mIndex.find(id.mName, id.mHash);
    if (it == mIndex.end() || it->second >= mSlots.size()) return false;
    cache(id, it->second);
    return true;
}

// Callers look the name up first; a missing one is still reported rather
// than read past the slots.
void domain_type::resolve(var_id const& id) {
    auto it = mIndex.find(id.mName, id.mHash);
    if (it == mIndex.end() || it->second >= mSlots.size()) throw_undefined(id.mName);
    cache(id, it->second);
}

void domain_type::remove(std::string const& name) {
    if (!exist(name)) return;
    tn_impl::any const value = get_var(name);
    add_var_last(name, value);
    tn_impl::any const taken = take_last();
}

bool domain_type::exist(std::string const& name) const noexcept {
    auto it = mIndex.find(name);
    return it != mIndex.end() && it->second < mSlots.size();
}

name_space::name_space() : mDomain(new domain_type) {}

name_space::name_space(domain_type storage) : mDomain(new domain_type(std::move(storage))) {}

name_space::name_space(name_space const& other) : mDomain(new domain_type) {
    try {
        other.get_domain().for_each_in_order(
            [this](std::string const& name, tn_impl::any const& value) { mDomain->add_var(name, value); });
    } catch (...) {
        delete mDomain;
        throw;
    }
}

name_space::~name_space() {
    if (mNotOwned) return;
    release_values();
    delete mDomain;
}

std::shared_ptr<name_space> domain_type::last_namespace_to_empty() const noexcept {
    if (mSlots.empty()) return nullptr;
    tn_impl::any const& last = mSlots.back();
    if (last.refcount() != 1 || !last.holds<std::shared_ptr<name_space>>()) return nullptr;
    // No other variable, import or library table shares it.
    auto const& space = last.const_val<std::shared_ptr<name_space>>();
    if (space.use_count() != 1 || space->get_domain().size() == 0) return nullptr;
    return space;
}

void name_space::release_values() noexcept {
    domain_type::release_last_first([this]() -> domain_type& { return *mDomain; });
}

tn_impl::any make_namespace(std::shared_ptr<name_space> const& ns) {
    return tn_impl::any::make_protect<std::shared_ptr<name_space>>(ns);
}
}  // namespace tn
