// A failed allocation in a hash table's insertion, growth, reserve or copy
// leaves the table as it was, and the table can be used and destroyed
// afterwards. Every allocation of each operation is made to fail in turn, on
// tables of every size around the growth points. Keys and values are long
// enough to be allocated themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "allocation_failure.hpp"
#include "value/any.hpp"
#include "value/domain.hpp"
#include "value/ordered_table.hpp"
#include "value/phmap.hpp"

namespace {

// The index makes each key distinct, so key(i) names the same entry when filling, running and
// checking.
std::string key(std::size_t i) { return "a key long enough for the heap " + std::to_string(i); }
std::string value(std::size_t i) { return "a value long enough for the heap " + std::to_string(i); }

using entries = std::vector<std::pair<std::string, std::string>>;

// Takes its argument by value and sorts that copy. Tables without a fixed order need this before
// two listings can be compared.
entries sorted(entries e) {
    std::sort(e.begin(), e.end());
    return e;
}

// What the checks need of each kind of table.
struct phmap_map {
    using table = phmap::flat_hash_map<std::string, std::string>;
    // Tells check_failures whether to run its erase checks on this kind.
    static constexpr bool erasable = true;
    static void add(table& t, std::size_t i) { t.emplace(key(i), value(i)); }
    static std::string stored(std::size_t i) { return value(i); }
    static entries contents(table const& t) { return sorted(entries(t.begin(), t.end())); }
    static std::size_t capacity(table const& t) { return t.capacity(); }
    // The optional keeps an absent key apart from one stored with an empty value.
    static std::optional<std::string> find(table const& t, std::string const& k) {
        auto found = t.find(k);
        return found == t.end() ? std::nullopt : std::optional(found->second);
    }
    static bool erase(table& t, std::string const& k) { return t.erase(k) == 1; }
};

struct phmap_set {
    using table = phmap::flat_hash_set<std::string>;
    static constexpr bool erasable = true;
    static void add(table& t, std::size_t i) { t.insert(key(i)); }
    // A set has no values, so the empty string stands for a present key here, in contents and in
    // find. That lets the map checks serve sets unchanged.
    static std::string stored(std::size_t) { return ""; }
    static entries contents(table const& t) {
        entries e;
        for (auto const& k : t) e.emplace_back(k, "");
        return sorted(e);
    }
    static std::size_t capacity(table const& t) { return t.capacity(); }
    static std::optional<std::string> find(table const& t, std::string const& k) {
        return t.contains(k) ? std::optional<std::string>("") : std::nullopt;
    }
    static bool erase(table& t, std::string const& k) { return t.erase(k) == 1; }
};

// The insertion-ordered tables keep their order too.
struct ordered_map {
    using table = tn_impl::insertion_ordered_map<std::string, std::string>;
    static constexpr bool erasable = true;
    static void add(table& t, std::size_t i) { t.try_emplace(key(i), value(i)); }
    static std::string stored(std::size_t i) { return value(i); }
    // Left unsorted on purpose: the comparison in check_failures then also fails if the order of
    // insertion changed.
    static entries contents(table const& t) { return entries(t.begin(), t.end()); }
    // A constant makes the capacity check compare 0 with 0, so this kind is judged by its contents
    // and lookups.
    static std::size_t capacity(table const&) { return 0; }
    static std::optional<std::string> find(table const& t, std::string const& k) {
        auto found = t.find(k);
        return found == t.end() ? std::nullopt : std::optional(found->second);
    }
    static bool erase(table& t, std::string const& k) { return t.erase(k) == 1; }
};

struct ordered_set {
    using table = tn_impl::insertion_ordered_set<std::string>;
    static constexpr bool erasable = true;
    static void add(table& t, std::size_t i) { t.insert(key(i)); }
    static std::string stored(std::size_t) { return ""; }
    // Like the map's listing, this one keeps iteration order, so a reordered set counts as
    // changed.
    static entries contents(table const& t) {
        entries e;
        for (auto const& k : t) e.emplace_back(k, "");
        return e;
    }
    static std::size_t capacity(table const&) { return 0; }
    static std::optional<std::string> find(table const& t, std::string const& k) {
        return t.contains(k) ? std::optional<std::string>("") : std::nullopt;
    }
    static bool erase(table& t, std::string const& k) { return t.erase(k) == 1; }
};

// A scope or a structure's members: names and values, never erased.
struct domain {
    using table = tn::domain_type;
    // With false here, the erase block in check_failures is discarded at compile time.
    static constexpr bool erasable = false;
    static void add(table& t, std::size_t i) { t.add_var(key(i), tn_impl::any(value(i))); }
    static std::string stored(std::size_t i) { return value(i); }
    static entries contents(table const& t) {
        entries e;
        // The value is read back as a string, the type that add wrapped.
        for (auto const& [name, value] : t.entries()) e.emplace_back(name, value.const_val<std::string>());
        return sorted(e);
    }
    static std::size_t capacity(table const&) { return 0; }
    static std::optional<std::string> find(table const& t, std::string const& k) {
        // Presence is tested first, so get_var is asked only for names that exist.
        if (!t.exist(k)) return std::nullopt;
        return t.get_var(k).const_val<std::string>();
    }
    static bool erase(table&, std::string const&) { return false; }
};

// The second argument is the current size. Since the table holds keys 0 to size - 1, key(next) is
// new to it.
template <typename Kind>
using operation = std::function<void(typename Kind::table&, std::size_t next)>;

// Each operation, on tables of the sizes next to the growth points of the
// Swiss tables and of the vectors, with its first, second, ... allocation
// failing until it completes. After each failure the table holds what it
// held, and takes, finds and erases keys.
template <typename Kind>
void check_failures(std::vector<std::pair<char const*, operation<Kind>>> const& operations) {
    // A failed ASSERT returns from this function, so the operations after it are not run for this
    // kind.
    for (auto const& [name, run] : operations) {
        std::size_t failures = 0;
        // A Swiss table of capacity 15 takes 14 entries before it grows and one of 31 takes 28,
        // hence 14, 15, 28 and 29. Vectors that double fill up at 1, 2, 4, 8, 16 and 32.
        for (std::size_t size : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 14u, 15u, 16u, 17u, 28u, 29u, 32u, 33u}) {
            // There is no upper bound because the number of allocations is not known beforehand.
            // An operation that makes three fails for nth 1, 2 and 3, then completes at 4 and ends
            // the loop.
            for (std::size_t nth = 1;; ++nth) {
                // Every attempt builds its own table, so each failure starts from the same state
                // and not from one an earlier attempt altered.
                typename Kind::table table;
                for (std::size_t i = 0; i < size; ++i) Kind::add(table, i);
                entries const before = Kind::contents(table);
                std::size_t const capacity = Kind::capacity(table);
                bool failed = false;
                try {
                    // The object lives only within the try block, so the setup above and the
                    // checks below allocate outside its lifetime.
                    allocation_failure::fail_nth fail(nth);
                    run(table, size);
                } catch (std::bad_alloc const&) {
                    // Only bad_alloc counts as the expected failure; another exception type would
                    // leave the function and fail the test.
                    failed = true;
                }
                if (!failed) break;
                ++failures;
                // Contents are compared before anything else touches the table, since the add
                // below changes it.
                ASSERT_EQ(Kind::contents(table), before) << name << ", size " << size << ", allocation " << nth;
                ASSERT_EQ(Kind::capacity(table), capacity) << name << ", size " << size << ", allocation " << nth;

                // Adds the key that the insertion operations just failed to add. A half-inserted
                // entry left behind would show up here as a duplicate or a wrong value.
                Kind::add(table, size);
                // The bound is inclusive because the add above brought the table to size + 1
                // entries, keys 0 to size.
                for (std::size_t i = 0; i <= size; ++i)
                    ASSERT_EQ(Kind::find(table, key(i)), Kind::stored(i)) << name << ", size " << size << ", key " << i;
                if constexpr (Kind::erasable) {
                    // Key 0 is present even when size is 0, as the add has just put it there.
                    ASSERT_TRUE(Kind::erase(table, key(0))) << name << ", size " << size;
                    ASSERT_EQ(Kind::find(table, key(0)), std::nullopt) << name << ", size " << size;
                    // One entry was added and one erased, so the count is back to size.
                    ASSERT_EQ(Kind::contents(table).size(), size) << name << ", size " << size;
                }
            }
        }
        // Without this, an operation that never allocates would pass with none of the checks above
        // having run.
        EXPECT_GT(failures, 0u) << name;
    }
}

// Copies, into a new table and over an existing one; the failed copy is
// destroyed with the scope.
template <typename Kind>
void copy(typename Kind::table& t, std::size_t) {
    // The copy is dropped at once; what the caller checks is that the source is unchanged when
    // copying fails.
    typename Kind::table copy(t);
}
template <typename Kind>
void assign(typename Kind::table& t, std::size_t) {
    typename Kind::table target;
    // The target starts with an entry so the assignment has something to replace, and index 1000
    // lies far above the sizes tested. This add also runs under the failing allocation, so the
    // first values of nth fail here, before the assignment begins.
    Kind::add(target, 1000);
    target = t;
}

TEST(TableAllocationFailure, FlatHashMap) {
    using kind = phmap_map;
    // The lambdas build their strings inside the run, so failures hit the arguments as well as the
    // table. The reserve asks for 2 * i + 8, which is 8 for an empty table and 74 for 33 entries,
    // always more than it holds.
    check_failures<kind>({
        {"emplace", [](kind::table& t, std::size_t i) { t.emplace(key(i), value(i)); }},
        {"try_emplace", [](kind::table& t, std::size_t i) { t.try_emplace(key(i), value(i)); }},
        {"insert", [](kind::table& t, std::size_t i) { t.insert({key(i), value(i)}); }},
        {"insert_or_assign", [](kind::table& t, std::size_t i) { t.insert_or_assign(key(i), value(i)); }},
        {"operator[]", [](kind::table& t, std::size_t i) { (void)t[key(i)]; }},
        {"reserve", [](kind::table& t, std::size_t i) { t.reserve(2 * i + 8); }},
        {"copy", copy<kind>},
        {"assign", assign<kind>},
    });
}

TEST(TableAllocationFailure, FlatHashSet) {
    using kind = phmap_set;
    // The same steps as for the map, with keys alone to allocate.
    check_failures<kind>({
        {"insert", [](kind::table& t, std::size_t i) { t.insert(key(i)); }},
        {"emplace", [](kind::table& t, std::size_t i) { t.emplace(key(i)); }},
        {"reserve", [](kind::table& t, std::size_t i) { t.reserve(2 * i + 8); }},
        {"copy", copy<kind>},
        {"assign", assign<kind>},
    });
}

TEST(TableAllocationFailure, InsertionOrderedTables) {
    // A reserve or a copy that fails must leave the order intact too, which the unsorted listing
    // shows.
    check_failures<ordered_map>({
        {"try_emplace", [](ordered_map::table& t, std::size_t i) { t.try_emplace(key(i), value(i)); }},
        {"emplace", [](ordered_map::table& t, std::size_t i) { t.emplace(key(i), value(i)); }},
        {"operator[]", [](ordered_map::table& t, std::size_t i) { (void)t[key(i)]; }},
        {"reserve", [](ordered_map::table& t, std::size_t i) { t.reserve(2 * i + 8); }},
        {"copy", copy<ordered_map>},
        {"assign", assign<ordered_map>},
    });
    check_failures<ordered_set>({
        {"insert", [](ordered_set::table& t, std::size_t i) { t.insert(key(i)); }},
        {"copy", copy<ordered_set>},
    });
}

TEST(TableAllocationFailure, ScopeNames) {
    // Each added value is itself wrapped before the call, so building that wrapper is part of the
    // run whose allocations fail.
    check_failures<domain>({
        {"add_var", [](domain::table& t, std::size_t i) { t.add_var(key(i), tn_impl::any(value(i))); }},
        {"copy", copy<domain>},
    });
}

}  // namespace
