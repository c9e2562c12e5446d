#pragma once

// The flat hash containers of the runtime, under the names the code uses:
// Abseil's Swiss tables, grown by this layer. Template parameters: key,
// (mapped,) hash, equality, allocator.
//
// Abseil's own growth records the new capacity before it allocates, and its
// insertion claims a slot before it constructs the element there: an
// allocation that fails in either leaves a table whose destructor frees past
// its arrays. Here an insertion that would grow the table first allocates
// the grown table beside it, in a constructor (which leaves nothing behind
// when it throws), then moves the elements over and swaps; reserving and
// copying allocate the same way, and an element whose construction throws
// gives its slot back. A failed insertion leaves the table as it was, usable.
// Abseil itself never grows these tables: at most it rehashes one in place,
// which allocates nothing.
//
// The room left before growth, the move of the elements and the release of a
// claimed slot use internals of this Abseil release, reached through the
// friend it gives its debugging hooks.

#include <absl/base/config.h>
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/internal/hashtable_debug_hooks.h>
#include <absl/hash/hash.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

static_assert(ABSL_LTS_RELEASE_VERSION == 20220623,
              "phmap.hpp relies on the growth and insertion internals of this Abseil release; check them again");

namespace phmap::internal {
// Names the table whose internals this layer reaches.
template <class Raw>
struct table_access {};
}  // namespace phmap::internal

namespace absl {
ABSL_NAMESPACE_BEGIN
namespace container_internal {
namespace hashtable_debug_internal {
template <class Raw>
struct HashtableDebugAccess<phmap::internal::table_access<Raw>, void> {
    // How many more elements fit before an insertion grows the table.
    static std::size_t growth_left(Raw& table) noexcept { return table.growth_left(); }
    // Gives back a slot claimed for an element that was never constructed.
    static void release_slot(Raw& table, typename Raw::const_iterator slot) noexcept { table.erase_meta_only(slot); }
    // Moves every element of `from` into `to`, an empty table with room for
    // them all, and frees the array of `from`, left empty: the second half of
    // the table's own growth. Rehashing an element already in a table does
    // not throw.
    static void move_elements(Raw& from, Raw& to) noexcept {
        using traits = typename Raw::PolicyTraits;
        using slot_type = typename Raw::slot_type;
        if (from.capacity_ == 0) return;
        for (std::size_t i = 0; i != from.capacity_; ++i) {
            if (!IsFull(from.ctrl_[i])) continue;
            std::size_t const hash =
                traits::apply(typename Raw::HashElement{from.hash_ref()}, traits::element(from.slots_ + i));
            std::size_t const target = find_first_non_full(to.ctrl_, hash, to.capacity_).offset;
            SetCtrl(target, H2(hash), to.capacity_, to.ctrl_, to.slots_, sizeof(slot_type));
            traits::transfer(&to.alloc_ref(), to.slots_ + target, from.slots_ + i);
        }
        to.size_ = from.size_;
        to.growth_left() -= from.size_;
        SanitizerUnpoisonMemoryRegion(from.slots_, sizeof(slot_type) * from.capacity_);
        Deallocate<alignof(slot_type)>(&from.alloc_ref(), from.ctrl_,
                                       AllocSize(from.capacity_, sizeof(slot_type), alignof(slot_type)));
        from.ctrl_ = EmptyGroup();
        from.slots_ = nullptr;
        from.size_ = 0;
        from.capacity_ = 0;
        from.growth_left() = 0;
    }
};
}  // namespace hashtable_debug_internal
}  // namespace container_internal
ABSL_NAMESPACE_END
}  // namespace absl

namespace phmap {

template <class T>
using Hash = absl::Hash<T>;

template <class T>
using EqualTo = std::equal_to<T>;

namespace internal {

// What the map and the set share: growth, insertion by key, copying.
template <class Base>
class growing_table : public Base {
    using raw = typename Base::raw_hash_set;
    using access = absl::container_internal::hashtable_debug_internal::HashtableDebugAccess<table_access<raw>>;
    using alloc_traits = std::allocator_traits<typename Base::allocator_type>;

public:
    using typename Base::allocator_type;
    using typename Base::const_iterator;
    using typename Base::hasher;
    using typename Base::iterator;
    using typename Base::key_equal;
    using typename Base::size_type;

    growing_table() = default;
    explicit growing_table(size_type bucket_count, hasher const& hash = hasher(), key_equal const& eq = key_equal(),
                           allocator_type const& alloc = allocator_type())
        : Base(bucket_count, hash, eq, alloc) {}
    growing_table(growing_table const& other)
        : Base(capacity_for(other.size()), other.hash_function(), other.key_eq(),
               alloc_traits::select_on_container_copy_construction(other.get_allocator())) {
        for (auto const& element : other) place(Base::key_of(element), element);
    }
    growing_table(growing_table&&) = default;
    growing_table& operator=(growing_table const& other) {
        if (this != &other) {
            growing_table copy(other);
            this->swap(copy);
        }
        return *this;
    }
    growing_table& operator=(growing_table&&) = default;

    void reserve(size_type count) {
        if (count > this->size() + access::growth_left(*this)) rebuild(capacity_for(count));
    }

    // Constructs the element under the key, when the key is absent, by calling
    // make(construct) once; make passes construct the element's arguments.
    template <class K, class Make>
    iterator lazy_emplace(K const& key, Make&& make) {
        if (ABSL_PREDICT_FALSE(access::growth_left(*this) == 0)) make_room(key);
        auto const found = this->find_or_prepare_insert(key);
        if (found.second) fill(found.first, std::forward<Make>(make));
        return this->iterator_at(found.first);
    }

    // Insertions and rehashing only through the members above and below.
    void rehash(size_type) = delete;
    template <class Other>
    void merge(Other&) = delete;

protected:
    // The element made of args under the key, unless the key is present.
    template <class K, class... Args>
    std::pair<iterator, bool> place(K const& key, Args&&... args) {
        if (ABSL_PREDICT_FALSE(access::growth_left(*this) == 0)) make_room(key);
        auto const found = this->find_or_prepare_insert(key);
        if (found.second)
            fill(found.first, [&](constructor const& construct) { construct(std::forward<Args>(args)...); });
        return {this->iterator_at(found.first), found.second};
    }

private:
    // The capacity Abseil gives a table reserved for count elements.
    static size_type capacity_for(size_type count) {
        if (count == 0) return 0;
        return absl::container_internal::NormalizeCapacity(
            absl::container_internal::GrowthToLowerboundCapacity(count));
    }

    // Constructs the element in a claimed slot.
    struct constructor {
        growing_table* table;
        std::size_t slot;
        template <class... Args>
        void operator()(Args&&... args) const {
            table->emplace_at(slot, std::forward<Args>(args)...);
        }
    };

    template <class Make>
    void fill(std::size_t slot, Make&& make) {
        try {
            std::forward<Make>(make)(constructor{this, slot});
        } catch (...) {
            access::release_slot(*this, this->iterator_at(slot));
            throw;
        }
    }

    // The table is full: when the key is new, grow it now, the way Abseil
    // would in the insertion, except that the allocation comes first. A table
    // full of erased slots is rehashed in place by Abseil, without allocating.
    template <class K>
    ABSL_ATTRIBUTE_NOINLINE void make_room(K const& key) {
        if (this->find(key) != this->end()) return;
        std::size_t const capacity = this->capacity();
        if (capacity > absl::container_internal::Group::kWidth &&
            this->size() * std::uint64_t{32} <= capacity * std::uint64_t{25})
            return;
        rebuild(capacity == 0 ? 1 : capacity * 2 + 1);
    }

    // The table with this capacity, its array allocated before anything
    // changes; moving the elements over allocates nothing.
    void rebuild(size_type capacity) {
        raw grown(capacity, this->hash_function(), this->key_eq(), this->get_allocator());
        access::move_elements(*this, grown);
        raw::swap(grown);
    }
};

template <class K, class V, class HashFn, class Eq, class Alloc>
class map_base : public absl::flat_hash_map<K, V, HashFn, Eq, Alloc> {
    using base = absl::flat_hash_map<K, V, HashFn, Eq, Alloc>;
    static_assert(std::is_nothrow_move_constructible_v<K> && std::is_nothrow_move_constructible_v<V>,
                  "growth moves the entries and must not fail half-way");

public:
    using base::base;
    map_base() = default;

protected:
    static K const& key_of(typename base::value_type const& entry) noexcept { return entry.first; }
};

template <class T, class HashFn, class Eq, class Alloc>
class set_base : public absl::flat_hash_set<T, HashFn, Eq, Alloc> {
    using base = absl::flat_hash_set<T, HashFn, Eq, Alloc>;
    static_assert(std::is_nothrow_move_constructible_v<T>, "growth moves the elements and must not fail half-way");

public:
    using base::base;
    set_base() = default;

protected:
    static T const& key_of(T const& element) noexcept { return element; }
};

}  // namespace internal

template <class K, class V, class HashFn = Hash<K>, class Eq = EqualTo<K>,
          class Alloc = std::allocator<std::pair<const K, V>>>
class flat_hash_map : public internal::growing_table<internal::map_base<K, V, HashFn, Eq, Alloc>> {
    using base = internal::growing_table<internal::map_base<K, V, HashFn, Eq, Alloc>>;

public:
    using typename base::init_type;
    using typename base::iterator;
    using typename base::key_type;
    using typename base::mapped_type;
    using typename base::value_type;

    using base::base;
    flat_hash_map() = default;
    flat_hash_map(std::initializer_list<value_type> entries) { insert(entries); }
    template <class It>
    flat_hash_map(It first, It last) {
        insert(first, last);
    }

    std::pair<iterator, bool> insert(init_type const& entry) { return this->place(entry.first, entry); }
    std::pair<iterator, bool> insert(init_type&& entry) { return this->place(entry.first, std::move(entry)); }
    template <class P, std::enable_if_t<!std::is_same_v<std::decay_t<P>, init_type> &&
                                            std::is_constructible_v<value_type, P&&>,
                                        int> = 0>
    std::pair<iterator, bool> insert(P&& entry) {
        return emplace(std::forward<P>(entry));
    }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) emplace(*first);
    }
    void insert(std::initializer_list<value_type> entries) { insert(entries.begin(), entries.end()); }

    // The key and the value, or what makes an entry (then made first).
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        if constexpr (keyed<Args...>()) {
            return this->place(std::get<0>(std::forward_as_tuple(args...)), std::forward<Args>(args)...);
        } else if constexpr (whole<Args...>()) {
            return this->place(std::get<0>(std::forward_as_tuple(args...)).first, std::forward<Args>(args)...);
        } else {
            init_type entry(std::forward<Args>(args)...);
            return this->place(entry.first, std::move(entry));
        }
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(key_type const& key, Args&&... args) {
        return this->place(key, std::piecewise_construct, std::forward_as_tuple(key),
                           std::forward_as_tuple(std::forward<Args>(args)...));
    }
    template <class... Args>
    std::pair<iterator, bool> try_emplace(key_type&& key, Args&&... args) {
        return this->place(key, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                           std::forward_as_tuple(std::forward<Args>(args)...));
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(key_type const& key, M&& value) {
        auto placed = try_emplace(key, std::forward<M>(value));
        if (!placed.second) placed.first->second = std::forward<M>(value);
        return placed;
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(key_type&& key, M&& value) {
        auto placed = try_emplace(std::move(key), std::forward<M>(value));
        if (!placed.second) placed.first->second = std::forward<M>(value);
        return placed;
    }
    mapped_type& operator[](key_type const& key) { return try_emplace(key).first->second; }
    mapped_type& operator[](key_type&& key) { return try_emplace(std::move(key)).first->second; }

private:
    template <class T>
    using bare = std::remove_cv_t<std::remove_reference_t<T>>;
    // A key and what makes the value.
    template <class... Args>
    static constexpr bool keyed() {
        if constexpr (sizeof...(Args) == 2)
            return std::is_same_v<bare<std::tuple_element_t<0, std::tuple<Args...>>>, key_type>;
        return false;
    }
    // A whole entry.
    template <class... Args>
    static constexpr bool whole() {
        if constexpr (sizeof...(Args) == 1) {
            using arg = bare<std::tuple_element_t<0, std::tuple<Args...>>>;
            return std::is_same_v<arg, value_type> || std::is_same_v<arg, init_type>;
        }
        return false;
    }
};

template <class T, class HashFn = Hash<T>, class Eq = EqualTo<T>, class Alloc = std::allocator<T>>
class flat_hash_set : public internal::growing_table<internal::set_base<T, HashFn, Eq, Alloc>> {
    using base = internal::growing_table<internal::set_base<T, HashFn, Eq, Alloc>>;

public:
    using typename base::iterator;
    using typename base::value_type;

    using base::base;
    flat_hash_set() = default;
    flat_hash_set(std::initializer_list<value_type> elements) { insert(elements); }
    template <class It>
    flat_hash_set(It first, It last) {
        insert(first, last);
    }

    std::pair<iterator, bool> insert(value_type const& element) { return this->place(element, element); }
    std::pair<iterator, bool> insert(value_type&& element) { return this->place(element, std::move(element)); }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) emplace(*first);
    }
    void insert(std::initializer_list<value_type> elements) { insert(elements.begin(), elements.end()); }

    // The element, or what makes one (then made first).
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        if constexpr (sizeof...(Args) == 1 &&
                      (std::is_same_v<std::remove_cv_t<std::remove_reference_t<Args>>, value_type> && ...)) {
            return insert(std::forward<Args>(args)...);
        } else {
            value_type element(std::forward<Args>(args)...);
            return insert(std::move(element));
        }
    }
};

}  // namespace phmap
