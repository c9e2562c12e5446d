#pragma once
// Hash tables that iterate in the order in which their keys were first
// inserted: the script hash maps and hash sets, which must print the same
// text on every run. Entries live in a vector in insertion order; a Swiss
// table maps each key to its entry's place. Erasing leaves a hole that
// iteration skips; the vector is compacted once holes outnumber entries, so
// insert, lookup and erase stay O(1) on average. A hasher or an allocation
// that throws leaves the table as it was. The index keeps each key's hash
// beside it, so growing the index never reads the keys again, and a lookup
// reads a stored key only when its hash matches.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "value/phmap.hpp"

namespace tn_impl {
template <typename Key, typename Entry, typename KeyOf>
class insertion_table {
    struct slot {
        Entry entry;
        bool alive;
    };

    // An index entry: a key, half of its hash, and the place of its entry.
    // Neither the place nor the key (for an equal one) changes the entry's
    // hash or equality, so both may change in place.
    struct index_entry {
        mutable Key key;
        std::uint32_t hash;
        mutable std::uint32_t place;
    };
    // A key looked up, with its hash.
    struct probe {
        Key const& key;
        std::uint32_t hash;
    };
    static probe probe_of(Key const& key) {
        std::uint64_t const full = phmap::Hash<Key>()(key);
        return {key, static_cast<std::uint32_t>(full ^ (full >> 32))};
    }
    // The table's hash, spread from the kept half over all 64 bits.
    struct index_hash {
        using is_transparent = void;
        static std::size_t spread(std::uint32_t hash) noexcept { return hash * std::uint64_t{0x9E3779B97F4A7C15}; }
        std::size_t operator()(index_entry const& e) const noexcept { return spread(e.hash); }
        std::size_t operator()(probe const& p) const noexcept { return spread(p.hash); }
    };
    struct index_equal {
        using is_transparent = void;
        bool operator()(index_entry const& a, index_entry const& b) const { return a.hash == b.hash && a.key == b.key; }
        bool operator()(index_entry const& a, probe const& b) const { return a.hash == b.hash && a.key == b.key; }
        bool operator()(probe const& a, index_entry const& b) const { return a.hash == b.hash && a.key == b.key; }
    };

public:
    using key_type = Key;
    using value_type = Entry;
    using size_type = std::size_t;

    template <bool Const>
    class basic_iterator {
        using slot_ptr = std::conditional_t<Const, slot const*, slot*>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, Entry const&, Entry&>;
        using pointer = std::conditional_t<Const, Entry const*, Entry*>;

        basic_iterator() = default;
        basic_iterator(slot_ptr at, slot_ptr last) noexcept : mAt(at), mLast(last) { skip_holes(); }
        template <bool C = Const, typename = std::enable_if_t<C>>
        basic_iterator(basic_iterator<false> const& other) noexcept : mAt(other.mAt), mLast(other.mLast) {}

        reference operator*() const noexcept { return mAt->entry; }
        pointer operator->() const noexcept { return &mAt->entry; }
        basic_iterator& operator++() noexcept {
            ++mAt;
            skip_holes();
            return *this;
        }
        basic_iterator operator++(int) noexcept {
            basic_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(basic_iterator const& a, basic_iterator const& b) noexcept { return a.mAt == b.mAt; }
        friend bool operator!=(basic_iterator const& a, basic_iterator const& b) noexcept { return a.mAt != b.mAt; }

    private:
        friend class insertion_table;
        friend class basic_iterator<!Const>;
        void skip_holes() noexcept {
            while (mAt != mLast && !mAt->alive) ++mAt;
        }

        slot_ptr mAt = nullptr;
        slot_ptr mLast = nullptr;
    };
    using iterator = basic_iterator<false>;
    using const_iterator = basic_iterator<true>;

    size_type size() const noexcept { return mSlots.size() - mHoles; }
    bool empty() const noexcept { return size() == 0; }

    iterator begin() noexcept { return at(0); }
    iterator end() noexcept { return at(mSlots.size()); }
    const_iterator begin() const noexcept { return at(0); }
    const_iterator end() const noexcept { return at(mSlots.size()); }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    // Entries leave the table before they go: what going runs (a structure's
    // finalizer) may use the table, and finds it whole.
    void clear() noexcept {
        std::vector<slot> removed;
        removed.swap(mSlots);
        mIndex.clear();
        mHoles = 0;
    }
    void reserve(size_type count) {
        mIndex.reserve(count);
        mSlots.reserve(count);
    }

    iterator find(Key const& key) {
        auto found = mIndex.find(probe_of(key));
        return found == mIndex.end() ? end() : at(found->place);
    }
    const_iterator find(Key const& key) const {
        auto found = mIndex.find(probe_of(key));
        return found == mIndex.end() ? end() : at(found->place);
    }
    bool contains(Key const& key) const { return mIndex.contains(probe_of(key)); }
    size_type count(Key const& key) const { return mIndex.count(probe_of(key)); }

    // Removes the key's entry; the others keep their order.
    size_type erase(Key const& key) {
        auto found = mIndex.find(probe_of(key));
        if (found == mIndex.end()) return 0;
        size_type const place = found->place;
        // Goes as this returns, once the table is whole (see clear).
        [[maybe_unused]] Entry const removed = std::move(mSlots[place].entry);
        mIndex.erase(found);
        make_hole(place);
        return 1;
    }
    // Removes the entry at the position; gives the position of the next one.
    iterator erase(const_iterator position) {
        size_type const place = static_cast<size_type>(position.mAt - mSlots.data());
        const_iterator following = position;
        ++following;
        // The key of the next entry finds it again if compacting moves it.
        Key const next_key = following != end() ? KeyOf()(*following) : Key();
        bool const has_next = following != end();
        mIndex.erase(probe_of(KeyOf()(position.mAt->entry)));
        [[maybe_unused]] Entry const removed = std::move(mSlots[place].entry);
        if (make_hole(place)) return has_next ? find(next_key) : end();
        return has_next ? at(place + 1) : end();
    }

    // Equality as a set of entries: the order does not count.
    friend bool operator==(insertion_table const& a, insertion_table const& b) {
        if (a.size() != b.size()) return false;
        for (Entry const& entry : a) {
            auto found = b.find(KeyOf()(entry));
            if (found == b.end() || !(*found == entry)) return false;
        }
        return true;
    }

    // The entry under the key, made by make() and appended when the key is
    // absent, in one lookup. Gives its position and whether it is new. The
    // new entry's key must equal the key looked up; the index then keeps the
    // entry's own key, not the caller's. make() must not read this table.
    template <typename Make>
    std::pair<iterator, bool> insert_with(Key const& key, Make&& make) {
        if (mSlots.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("insertion_table");
        probe const looked_up = probe_of(key);
        bool inserted = false;
        auto found = mIndex.lazy_emplace(looked_up, [&](auto const& construct) {
            construct(index_entry{key, looked_up.hash, static_cast<std::uint32_t>(mSlots.size())});
            inserted = true;
        });
        if (!inserted) return {at(found->place), false};
        try {
            mSlots.push_back(slot{make(), true});
        } catch (...) {
            mIndex.erase(found);
            throw;
        }
        // An equal key in place of an equal key: its hash does not change.
        found->key = KeyOf()(mSlots.back().entry);
        return {at(mSlots.size() - 1), true};
    }

private:
    iterator at(size_type place) noexcept { return iterator(mSlots.data() + place, mSlots.data() + mSlots.size()); }
    const_iterator at(size_type place) const noexcept {
        return const_iterator(mSlots.data() + place, mSlots.data() + mSlots.size());
    }

    // Whether the remaining entries moved (a compaction).
    bool make_hole(size_type place) {
        slot& hole = mSlots[place];
        hole.alive = false;
        hole.entry = Entry();
        ++mHoles;
        if (place + 1 == mSlots.size()) {
            // Holes at the end cost nothing to drop.
            while (!mSlots.empty() && !mSlots.back().alive) {
                mSlots.pop_back();
                --mHoles;
            }
            return false;
        }
        if (mHoles > 16 && mHoles * 2 > mSlots.size()) {
            compact();
            return true;
        }
        return false;
    }

    void compact() {
        std::vector<slot> kept;
        kept.reserve(size());
        for (slot& s : mSlots)
            if (s.alive) kept.push_back(std::move(s));
        mSlots.swap(kept);
        mHoles = 0;
        for (size_type place = 0; place < mSlots.size(); ++place)
            mIndex.find(probe_of(KeyOf()(mSlots[place].entry)))->place = static_cast<std::uint32_t>(place);
    }

    std::vector<slot> mSlots;
    phmap::flat_hash_set<index_entry, index_hash, index_equal> mIndex;
    size_type mHoles = 0;
};

struct key_of_entry {
    template <typename K, typename V>
    K const& operator()(std::pair<K, V> const& entry) const noexcept {
        return entry.first;
    }
};

struct key_is_entry {
    template <typename K>
    K const& operator()(K const& entry) const noexcept {
        return entry;
    }
};

template <typename K, typename V>
class insertion_ordered_map : public insertion_table<K, std::pair<K, V>, key_of_entry> {
    using base = insertion_table<K, std::pair<K, V>, key_of_entry>;

public:
    using mapped_type = V;
    using typename base::const_iterator;
    using typename base::iterator;

    insertion_ordered_map() = default;
    insertion_ordered_map(std::initializer_list<std::pair<K const, V>> entries) {
        for (auto const& entry : entries) emplace(entry.first, entry.second);
    }

    // Inserts the entry unless the key is present; a present key keeps its value.
    template <typename... Args>
    std::pair<iterator, bool> try_emplace(K const& key, Args&&... args) {
        return this->insert_with(key, [&] { return std::pair<K, V>(key, V(std::forward<Args>(args)...)); });
    }
    std::pair<iterator, bool> emplace(K const& key, V value) {
        return this->insert_with(key, [&] { return std::pair<K, V>(key, std::move(value)); });
    }
    std::pair<iterator, bool> insert(std::pair<K, V> const& entry) { return emplace(entry.first, entry.second); }

    V& operator[](K const& key) { return try_emplace(key).first->second; }
    V& at(K const& key) {
        auto found = this->find(key);
        if (found == this->end()) throw_missing_key();
        return found->second;
    }
    V const& at(K const& key) const {
        auto found = this->find(key);
        if (found == this->end()) throw_missing_key();
        return found->second;
    }

private:
    [[noreturn]] static void throw_missing_key() { throw std::out_of_range("phmap at(): lookup non-existent key"); }
};

template <typename K>
class insertion_ordered_set : public insertion_table<K, K, key_is_entry> {
    using base = insertion_table<K, K, key_is_entry>;

public:
    using typename base::const_iterator;
    using typename base::iterator;

    insertion_ordered_set() = default;
    insertion_ordered_set(std::initializer_list<K> elements) {
        for (K const& element : elements) insert(element);
    }
    template <typename It>
    insertion_ordered_set(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }

    // Adds the element unless an equal one is present.
    std::pair<iterator, bool> insert(K const& element) {
        return this->insert_with(element, [&] { return element; });
    }
    std::pair<iterator, bool> emplace(K const& element) { return insert(element); }
};
}  // namespace tn_impl
