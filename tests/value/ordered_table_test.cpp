// The insertion-ordered hash tables against a plain model: a vector of the
// keys in the order they were first inserted, whatever was erased between.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "value/ordered_table.hpp"

namespace {
using map_type = tn_impl::insertion_ordered_map<int, std::string>;
using set_type = tn_impl::insertion_ordered_set<int>;

// key_of picks the key out of an entry, so one walk serves both the map, whose entries are pairs,
// and the set, whose entries are the keys themselves.
template <typename Table, typename KeyOf>
std::vector<int> keys_of(Table const& table, KeyOf key_of) {
    std::vector<int> keys;
    for (auto const& entry : table) keys.push_back(key_of(entry));
    return keys;
}

TEST(InsertionOrder, RandomInsertsAndErasesKeepFirstInsertionOrder) {
    map_type map;
    set_type set;
    std::vector<int> model;
    // The fixed seed makes each run take the same steps, so a failure can be repeated. The state
    // is unsigned because its multiplication is meant to wrap.
    unsigned state = 12345;
    for (int step = 0; step < 20000; ++step) {
        state = state * 1103515245u + 12345u;
        // With 300 possible keys in 20000 steps, keys are often inserted while present and erased
        // while absent, so both no-op paths are exercised.
        int const key = static_cast<int>((state >> 8) % 300);
        // Mostly inserts, then mostly erases, which empties and compacts the table.
        bool const insert = (state >> 20) % 5 < (step < 15000 ? 3u : 1u);
        // The model is searched before it changes; the result tells what the tables ought to
        // report in this step.
        auto const found = std::find(model.begin(), model.end(), key);
        if (insert) {
            map.try_emplace(key, std::to_string(key));
            set.insert(key);
            // Only an absent key is appended. One that was erased and comes back therefore goes to
            // the end and does not regain its old place.
            if (found == model.end()) model.push_back(key);
        } else {
            EXPECT_EQ(map.erase(key), found != model.end() ? 1u : 0u);
            set.erase(key);
            if (found != model.end()) model.erase(found);
        }
        // Comparing everything takes time proportional to the table, so it is done now and then
        // and after the last step.
        if (step % 997 == 0 || step == 19999) {
            ASSERT_EQ(keys_of(map, [](auto const& e) { return e.first; }), model) << step;
            ASSERT_EQ(keys_of(set, [](int e) { return e; }), model) << step;
            for (int k : model) ASSERT_EQ(map.at(k), std::to_string(k));
            ASSERT_EQ(map.size(), model.size());
            ASSERT_EQ(set.size(), model.size());
        }
    }
    // A present key keeps its place and its value.
    if (!model.empty()) {
        // try_emplace on a present key must report false and drop "new". The guard above is needed
        // because front() on an empty vector is undefined.
        EXPECT_FALSE(map.try_emplace(model.front(), "new").second);
        EXPECT_EQ(map.begin()->second, std::to_string(model.front()));
    }
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.begin(), map.end());
    EXPECT_THROW(map.at(1), std::out_of_range);
}

TEST(InsertionOrder, EraseByPositionAndOrderFreeEquality) {
    map_type a{{1, "a"}, {2, "b"}, {3, "c"}};
    // The same entries are inserted in another order: order governs iteration but not equality.
    map_type b{{3, "c"}, {1, "a"}, {2, "b"}};
    EXPECT_TRUE(a == b);
    b[2] = "x";
    EXPECT_FALSE(a == b);
    // erase returns the following entry in insertion order, here key 3. Erasing that last entry
    // then has to return the end of the table as it is after the removal.
    auto next = a.erase(a.find(2));
    EXPECT_EQ(next->first, 3);
    auto const past = a.erase(a.find(3));
    EXPECT_EQ(past, a.end());
    EXPECT_EQ(keys_of(a, [](auto const& e) { return e.first; }), std::vector<int>{1});
}
// A mapped value that runs an action when it goes, as a script value runs its
// finalizer; a moved-from one runs nothing.
struct on_release {
    std::function<void()> action;
    on_release() = default;
    explicit on_release(std::function<void()> a) : action(std::move(a)) {}
    // exchange leaves the source empty. A moved-from std::function is in an unspecified state, so
    // a plain move could let the action run a second time from the old object.
    on_release(on_release&& other) noexcept : action(std::exchange(other.action, nullptr)) {}
    // The old action runs before the new one is taken over, since assigning to an entry releases
    // the value it held.
    on_release& operator=(on_release&& other) noexcept {
        run();
        action = std::exchange(other.action, nullptr);
        return *this;
    }
    ~on_release() { run(); }
    void run() {
        // The action is moved to a local before the call. A nested run() on this object then finds
        // nothing to do, and the callable stays alive even if its entry is destroyed meanwhile.
        if (std::function<void()> const now = std::exchange(action, nullptr)) now();
    }
};

// What goes out of the table goes once the table is whole: the action of the
// entry removed may change the table, and what it did stands.
TEST(InsertionOrder, RemovedEntriesGoOnceTheTableIsWhole) {
    using table_type = tn_impl::insertion_ordered_map<int, on_release>;
    using change = std::function<void(table_type&)>;
    // A hundred new keys need far more room than three entries, so the table has to grow while a
    // removal is still under way.
    change const grow = [](table_type& t) {
        for (int key = 100; key < 200; ++key) t.try_emplace(key);
    };
    change const clear = [](table_type& t) { t.clear(); };
    change const erase_two = [](table_type& t) { t.erase(2); };
    change const by_key = [](table_type& t) { t.erase(1); };
    change const by_position = [](table_type& t) { t.erase(t.find(1)); };
    // With key 1 removed, 2 and 3 keep their places and the keys added by the action follow. After
    // a clear 2 and 3 are gone as well, which is why only_grown skips the first two.
    std::vector<int> grown = {2, 3};
    for (int key = 100; key < 200; ++key) grown.push_back(key);
    std::vector<int> only_grown(grown.begin() + 2, grown.end());
    // remove is what the test calls; action is what the entry with key 1 does as it goes; left
    // holds the keys expected in order afterwards.
    struct removal_case {
        char const* name;
        change remove;
        change action;
        std::vector<int> left;
    };
    std::vector<removal_case> const cases = {
        {"clear, growing", clear, grow, only_grown},
        {"clear, clearing again", clear, clear, {}},
        {"erase by key, growing", by_key, grow, grown},
        {"erase by key, clearing", by_key, clear, {}},
        {"erase by key, erasing another", by_key, erase_two, {3}},
        {"erase by position, growing", by_position, grow, grown},
        {"erase by position, erasing another", by_position, erase_two, {3}},
    };
    for (removal_case const& c : cases) {
        table_type table;
        change const action = c.action;
        // Only key 1 carries an action, and it refers to the table. Each removal takes that key
        // out, so the action has run before the table itself is destroyed.
        table.try_emplace(1, [&table, action] { action(table); });
        table.try_emplace(2);
        table.try_emplace(3);
        c.remove(table);
        EXPECT_EQ(keys_of(table, [](auto const& e) { return e.first; }), c.left) << c.name;
        EXPECT_EQ(table.size(), c.left.size()) << c.name;
        // Walking, size and lookup are checked separately, because a change made in the middle of
        // a removal could leave the entries, the count and the index disagreeing.
        for (int key : c.left) EXPECT_TRUE(table.contains(key)) << c.name << " " << key;
    }
}
}  // namespace
