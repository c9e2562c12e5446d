/*
 * Checks that the hash map and set keep their entries, size and capacity when the hasher throws,
 * and that strings work with the default hash and equality. Each throwing test walks a list of
 * named operations, filling a fresh table to its growth point, taking a snapshot, then running the
 * operation with the key the hasher refuses. The snapshot must come before the operation, because
 * the later comparisons have no other record of the old state.
 */
#include "value/error.hpp"
#include "value/phmap.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Filling counts up from 0, so this key is never stored by the setup.
constexpr int kUnhashable = -1;

struct ThrowingHash {
    std::size_t operator()(int key) const
    {
        if (key == kUnhashable)
            throw qel::error("E000F");
        return phmap::Hash<int>()(key);
    }
};

using Map = phmap::flat_hash_map<int, std::string, ThrowingHash>;
using Set = phmap::flat_hash_set<int, ThrowingHash>;
using Snapshot = std::map<int, std::string>;

// Fills a table until its next insertion would have to grow it, so a failed
// insertion that grew (or rehashed) first would show in the capacity.
template <typename Table, typename Insert>
void fill_to_growth_point(Table& table, Insert insert)
{
    // With a capacity of 31 the loop stops at 28 entries, since 31 - 31 / 8 is 28. The floor of 20
    // gets it past an empty table, where a capacity of 0 would end it at once.
    for (int k = 0; table.size() < table.capacity() - table.capacity() / 8 || table.size() < 20; ++k)
        insert(table, k);
}

TEST(FlatHash, ThrowingHasherLeavesMapUnchanged)
{
    const std::vector<std::pair<const char*, std::function<void(Map&)>>> operations = {
        {"insert", [](Map& m) { m.insert({kUnhashable, "x"}); }},
        {"emplace", [](Map& m) { m.emplace(kUnhashable, "x"); }},
        {"try_emplace", [](Map& m) { m.try_emplace(kUnhashable, "x"); }},
        {"insert_or_assign", [](Map& m) { m.insert_or_assign(kUnhashable, "x"); }},
        {"operator[]", [](Map& m) { m[kUnhashable] = "x"; }},
        {"find", [](Map& m) { (void)m.find(kUnhashable); }},
        {"contains", [](Map& m) { (void)m.contains(kUnhashable); }},
        {"erase", [](Map& m) { m.erase(kUnhashable); }},
    };
    for (auto const& [name, operation] : operations) {
        SCOPED_TRACE(name);
        Map m;
        fill_to_growth_point(m, [](Map& t, int k) { t.emplace(k, std::to_string(k)); });
        const Snapshot before(m.begin(), m.end());
        const std::size_t capacity = m.capacity();

        EXPECT_THROW(operation(m), qel::error);

        EXPECT_EQ(m.size(), before.size());
        EXPECT_EQ(m.capacity(), capacity);
        // An ordered map on both sides makes the comparison independent of hash order.
        EXPECT_EQ(Snapshot(m.begin(), m.end()), before);
        // Iteration can look right while probing is broken, so each key is also looked up through
        // its hash.
        for (auto const& [k, v] : before) {
            auto it = m.find(k);
            ASSERT_NE(it, m.end());
            EXPECT_EQ(it->second, v);
        }
    }
}

TEST(FlatHash, ThrowingHasherLeavesSetUnchanged)
{
    const std::vector<std::pair<const char*, std::function<void(Set&)>>> operations = {
        {"insert", [](Set& s) { s.insert(kUnhashable); }},
        {"emplace", [](Set& s) { s.emplace(kUnhashable); }},
        {"find", [](Set& s) { (void)s.find(kUnhashable); }},
        {"count", [](Set& s) { (void)s.count(kUnhashable); }},
        {"erase", [](Set& s) { s.erase(kUnhashable); }},
    };
    for (auto const& [name, operation] : operations) {
        SCOPED_TRACE(name);
        Set s;
        fill_to_growth_point(s, [](Set& t, int k) { t.insert(k); });
        const std::set<int> before(s.begin(), s.end());
        const std::size_t capacity = s.capacity();

        EXPECT_THROW(operation(s), qel::error);

        EXPECT_EQ(s.size(), before.size());
        EXPECT_EQ(s.capacity(), capacity);
        EXPECT_EQ(std::set<int>(s.begin(), s.end()), before);
        for (int k : before)
            EXPECT_TRUE(s.contains(k));
    }
}

TEST(FlatHash, DefaultHashAndEquality)
{
    phmap::flat_hash_map<std::string, std::size_t> index;
    phmap::flat_hash_set<std::string> names;
    for (std::string name : {"alpha", "beta", "gamma", "alpha"}) {
        // The size is read before the insertion, so alpha, beta and gamma get 0, 1 and 2. The
        // second alpha is a duplicate and adds nothing.
        index.emplace(name, index.size());
        names.insert(name);
    }
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(index.at("gamma"), 2u);
    EXPECT_EQ(index.find("delta"), index.end());
    EXPECT_TRUE(names.contains("beta"));
    EXPECT_FALSE(names.contains("delta"));
}

} // namespace
