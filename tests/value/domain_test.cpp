#include "value/domain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "value/numeric.hpp"

namespace {

using tn::domain_type;
using tn::var_id;
using tn_impl::any;

std::string text(any const& value) { return value.const_val<std::string>(); }

std::string error_text(auto&& action) {
    try {
        action();
    } catch (std::exception const& e) {
        return e.what();
    }
    return "";
}

TEST(DomainType, AddVarAppendsThenRebinds) {
    domain_type d;
    any first("first"), second("second");
    d.add_var("a", first).add_var("b", second);
    EXPECT_EQ(d.get_slot_id("a"), 0u);
    EXPECT_EQ(d.get_slot_id("b"), 1u);
    EXPECT_EQ(first.refcount(), 2u);

    // The very same value: nothing changes, reference counts included.
    d.add_var("a", first);
    EXPECT_EQ(first.refcount(), 2u);
    EXPECT_EQ(d.get_var("a").get_proxy(), first.get_proxy());

    // Another value: the slot keeps its index and releases the old value.
    d.add_var("a", second);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.get_slot_id("a"), 0u);
    EXPECT_EQ(first.refcount(), 1u);
    EXPECT_EQ(second.refcount(), 3u);
}

TEST(DomainType, AddVarOptimalByName) {
    struct Case {
        bool exists, replace, override;
        bool result;
        std::string expected;
    };
    std::vector<Case> const cases = {
        {false, false, false, true, "new"},
        {true, false, false, false, "old"},
        {true, true, false, true, "new"},
        {true, false, true, true, "new"},
        {true, true, true, true, "new"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "exists " << c.exists << " replace " << c.replace << " override "
                                        << c.override);
        domain_type d;
        if (c.exists) d.add_var("x", "old");
        if (c.replace) d.reenter();
        EXPECT_EQ(d.add_var_optimal("x", "new", c.override), c.result);
        EXPECT_EQ(text(d.get_var("x")), c.expected);
        EXPECT_EQ(d.size(), 1u);
    }
}

TEST(DomainType, AddVarOptimalByReference) {
    enum class cache { none, here, elsewhere };
    struct Case {
        cache cached;
        bool exists, replace, override;
        bool result;
        std::string expected;
    };
    // Only a reference already resolved to this storage can be refused.
    std::vector<Case> const cases = {
        {cache::none, false, false, false, true, "new"},
        {cache::none, true, false, false, true, "new"},
        {cache::elsewhere, false, false, false, true, "new"},
        {cache::elsewhere, true, false, false, true, "new"},
        {cache::here, true, false, false, false, "old"},
        {cache::here, true, true, false, true, "new"},
        {cache::here, true, false, true, true, "new"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "cache " << static_cast<int>(c.cached) << " exists " << c.exists
                                        << " replace " << c.replace << " override " << c.override);
        domain_type d, other;
        d.add_var("pad", "pad");
        other.add_var("x", "other");
        var_id id("x");
        if (c.exists) d.add_var("x", "old");
        if (c.cached == cache::here) d.get_var_no_check(id);
        if (c.cached == cache::elsewhere) other.get_var_no_check(id);
        if (c.replace) d.reenter();
        EXPECT_EQ(d.add_var_optimal(id, "new", c.override), c.result);
        EXPECT_EQ(text(d.get_var("x")), c.expected);
        EXPECT_EQ(text(other.get_var("x")), "other");
        if (c.result) {
            EXPECT_EQ(id.identity(), d.identity());
            EXPECT_EQ(id.slot(), d.get_slot_id("x"));
        }
    }
}

TEST(DomainType, AddVarByReferenceCachesSlotButNotDepth) {
    domain_type d;
    d.add_var("a", "a").add_var("b", "b");
    var_id id("b");
    domain_type other;
    other.add_var("c", "c").add_var("b", "b2");
    other.get_var_no_check(id, 7);
    d.add_var(id, "b3");
    EXPECT_EQ(id.depth(), 7u);
    EXPECT_EQ(id.slot(), 1u);
    EXPECT_EQ(id.identity(), d.identity());
    EXPECT_EQ(text(d.get_var("b")), "b3");
}

TEST(DomainType, ClearEmptiesAndRefusesAgainAfterRedefinition) {
    domain_type d;
    any value("v");
    d.add_var("x", value).add_var("y", value);
    d.reenter();
    var_id x("x");
    d.get_var_no_check(x);
    auto const activation = d.activation();
    d.clear();
    EXPECT_FALSE(d.exist("x"));
    EXPECT_EQ(d.size(), 0u);
    EXPECT_FALSE(d.is_reentered());
    EXPECT_EQ(value.refcount(), 1u);
    EXPECT_NE(d.activation(), activation);
    EXPECT_FALSE(d.exist(x));  // a reference cached before finds its slot unbound
    EXPECT_EQ(error_text([&] { d.get_var_no_check(x); }), "Runtime Error: Use of undefined variable \"x\".");
    EXPECT_TRUE(d.add_var_optimal("x", "again", false));
    EXPECT_FALSE(d.add_var_optimal("x", "twice", false));
    EXPECT_EQ(text(d.get_var("x")), "again");
}

TEST(DomainType, MissingNameIsReported) {
    domain_type const d;
    EXPECT_EQ(error_text([&] { (void)d.get_var("ghost"); }), "Runtime Error: Use of undefined variable \"ghost\".");
    EXPECT_EQ(error_text([&] { (void)d.get_slot_id("ghost"); }),
              "Runtime Error: Use of undefined variable \"ghost\".");
    EXPECT_FALSE(d.exist("ghost"));
    domain_type other;
    EXPECT_EQ(error_text([&] { other.get_var_no_check(var_id("ghost")); }),
              "Runtime Error: Use of undefined variable \"ghost\".");
}

// A reference resolved in one storage must find the right slot in any other
// storage, whatever it was made from, and never trust a stale slot index.
TEST(DomainType, CachedReferenceResolvesAgainInOtherStorages) {
    domain_type source;
    source.add_var("a", "a").add_var("b", "b");
    var_id id("b");
    EXPECT_EQ(text(source.get_var_no_check(id)), "b");

    domain_type copy(source);
    EXPECT_EQ(copy.identity(), source.identity());  // the same names in the same order
    EXPECT_EQ(text(copy.get_var_no_check(id)), "b");
    EXPECT_EQ(id.identity(), copy.identity());

    source.reenter();
    domain_type moved(std::move(source));
    EXPECT_EQ(source.size(), 0u);
    EXPECT_TRUE(moved.is_reentered());
    EXPECT_EQ(moved.identity(), copy.identity());
    EXPECT_EQ(text(moved.get_var_no_check(id)), "b");

    // A storage rebuilt at the same address with another layout.
    std::optional<domain_type> place;
    place.emplace().add_var("x", "x").add_var("b", "old b");
    EXPECT_EQ(text(place->get_var_no_check(id)), "old b");
    place.reset();
    place.emplace().add_var("b", "new b").add_var("x", "x");
    EXPECT_EQ(text(place->get_var_no_check(id)), "new b");

    // A cleared storage refilled in another order, and one left smaller.
    place->clear();
    place->add_var("x", "x2").add_var("b", "b2");
    var_id x("x");
    EXPECT_EQ(text(place->get_var_no_check(x)), "x2");
    place->clear();
    place->add_var("b", "b3").add_var("x", "x3");
    EXPECT_EQ(text(place->get_var_no_check(x)), "x3");
    EXPECT_EQ(text(place->get_var_no_check(id)), "b3");
    place->clear();
    place->add_var("x", "x4");
    EXPECT_EQ(text(place->get_var_no_check(x)), "x4");
}

// A cleared storage keeps its layout while the same names come back in the
// same order; another name at a slot of the layout starts a new one, and no
// reference cached under the old layout reaches the slot.
TEST(DomainType, ClearedStorageKeepsItsLayoutForTheSameNames) {
    domain_type d;
    var_id a("a"), b("b");
    d.add_var(a, "a1").add_var(b, "b1");
    auto const layout = d.identity();
    d.clear();
    EXPECT_FALSE(d.exist(a));
    EXPECT_FALSE(d.exist("b"));
    EXPECT_EQ(d.find(b), nullptr);
    d.add_var(a, "a2");
    EXPECT_FALSE(d.exist(b));  // named by the layout, not yet bound
    d.add_var("b", "b2");
    EXPECT_EQ(d.identity(), layout);
    EXPECT_EQ(text(d.get_var_no_check(b)), "b2");

    d.clear();
    d.add_var("b", "b3");  // another name at slot 0
    EXPECT_NE(d.identity(), layout);
    EXPECT_EQ(text(d.get_var_no_check(b)), "b3");
    EXPECT_FALSE(d.exist(a));
    EXPECT_EQ(error_text([&] { d.get_var_no_check(a); }), "Runtime Error: Use of undefined variable \"a\".");
    d.add_var(a, "a3");
    EXPECT_EQ(text(d.get_var("a")), "a3");
    EXPECT_EQ(text(d.get_var_no_check(b)), "b3");

    // Copies and enumeration see the bound names only.
    d.clear();
    d.add_var(b, "b4");
    domain_type const copy(d);
    EXPECT_EQ(copy.size(), 1u);
    EXPECT_FALSE(copy.exist("a"));
    std::vector<std::string> names;
    for (auto const& [name, value] : d.entries()) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"b"});
    d.add_var("c", "c4");
    EXPECT_EQ(text(d.get_var("c")), "c4");
    EXPECT_EQ(error_text([&] { d.get_var("a"); }), "Runtime Error: Use of undefined variable \"a\".");
}

// A reused storage binds the names of its layout by reference in place: the
// value is shared, the reference counts as defined in this activation, and
// binding the name again releases the value it held.
TEST(DomainType, ReusedLayoutBindsByReferenceInPlace) {
    domain_type d;
    var_id a("a"), b("b");
    d.add_var(a, "a1").add_var(b, "b1");
    d.clear();
    any first("first"), second("second");
    d.add_var(a, first).add_var(b, second);
    EXPECT_EQ(first.refcount(), 2u);
    EXPECT_EQ(d.get_var("a").get_proxy(), first.get_proxy());
    EXPECT_EQ(d.get_var("b").get_proxy(), second.get_proxy());
    EXPECT_EQ(a.slot(), 0u);
    EXPECT_EQ(b.slot(), 1u);
    EXPECT_FALSE(d.add_var_optimal(a, "again", false));
    d.add_var(a, second);
    EXPECT_EQ(first.refcount(), 1u);
    EXPECT_EQ(second.refcount(), 3u);
    EXPECT_EQ(d.size(), 2u);
    d.clear();
    EXPECT_EQ(second.refcount(), 1u);
    // Out of the layout's order: the name is bound by its hash.
    d.add_var(b, first);
    EXPECT_EQ(d.get_slot_id("b"), 0u);
    EXPECT_EQ(d.get_var_no_check(b).get_proxy(), first.get_proxy());
}

// Storages that bind the same names in the same order share their layout,
// so a reference cached in one reaches the slot in the other; a storage that
// has the name elsewhere, or a name of another storage at that slot, does not.
TEST(DomainType, StoragesShareTheLayoutOfTheSameNames) {
    var_id a("a"), b("b");
    domain_type first, second, swapped, other;
    first.add_var("a", "a1").add_var("b", "b1");
    second.add_var("a", "a2").add_var("b", "b2");
    swapped.add_var("b", "b3").add_var("a", "a3");
    other.add_var("a", "a4").add_var("c", "c4");
    EXPECT_EQ(text(first.get_var_no_check(b)), "b1");
    EXPECT_TRUE(second.holds(b));
    EXPECT_EQ(text(second.get_var_no_check(b)), "b2");
    EXPECT_FALSE(swapped.holds(b));
    EXPECT_EQ(text(swapped.get_var_no_check(b)), "b3");
    EXPECT_FALSE(other.holds(b));
    EXPECT_FALSE(other.exist(b));
    // A prefix is enough: "a" sits first in every one but "swapped".
    EXPECT_EQ(text(first.get_var_no_check(a)), "a1");
    EXPECT_TRUE(other.holds(a));
    EXPECT_FALSE(swapped.holds(a));
    EXPECT_EQ(text(swapped.get_var_no_check(a)), "a3");
}

// Whether a definition by reference counts as a redefinition depends on the
// activation: a scope used again does not refuse the names of its last use.
TEST(DomainType, DefinitionsAreNewInEveryActivation) {
    domain_type d;
    var_id x("x");
    EXPECT_TRUE(d.add_var_optimal(x, "1", false));
    EXPECT_FALSE(d.add_var_optimal(x, "2", false));
    d.clear();
    EXPECT_TRUE(d.add_var_optimal(x, "3", false));
    EXPECT_EQ(text(d.get_var("x")), "3");
    EXPECT_FALSE(d.add_var_optimal(x, "4", false));
}

// Enumeration goes in the order the names were bound, whatever their hashes:
// a name rebound keeps its place, one bound last moves to the end, and a
// storage reused in another order enumerates in that one.
TEST(DomainType, EntriesFollowTheBindingOrder) {
    auto names_of = [](domain_type const& d) {
        std::vector<std::string> names;
        for (auto const& [name, value] : d.entries()) {
            EXPECT_EQ(text(value), name);
            names.push_back(name);
        }
        return names;
    };
    std::vector<std::string> order;
    for (int i = 0; i < 40; ++i) order.push_back("n" + std::to_string((i * 17) % 40));
    domain_type d;
    for (auto const& name : order) d.add_var(name, name);
    EXPECT_EQ(names_of(d), order);
    d.add_var(order[3], order[3]);
    EXPECT_EQ(names_of(d), order);
    d.add_var_last(order[3], order[3]);
    std::vector<std::string> moved = order;
    std::rotate(moved.begin() + 3, moved.begin() + 4, moved.end());
    EXPECT_EQ(names_of(d), moved);
    d.clear();
    std::vector<std::string> reversed(order.rbegin(), order.rend());
    reversed.resize(10);
    for (auto const& name : reversed) d.add_var(name, name);
    EXPECT_EQ(names_of(d), reversed);
}

// The in-order walk goes on from the next slot when what it calls changes
// the storage: names bound meanwhile are visited, a storage emptied ends it.
TEST(DomainType, InOrderWalkFollowsChangesMadeMeanwhile) {
    domain_type d;
    for (auto name : {"q", "b", "x"}) d.add_var(name, name);
    std::vector<std::string> seen;
    d.for_each_in_order([&](std::string const& name, any const&) {
        seen.push_back(name);
        if (name == "b") {
            for (int i = 0; i < 40; ++i) d.add_var("n" + std::to_string(i), "n");  // rehashes the index
        }
    });
    ASSERT_EQ(seen.size(), 43u);
    EXPECT_EQ(seen[2], "x");
    EXPECT_EQ(seen[42], "n39");
    seen.clear();
    d.for_each_in_order([&](std::string const& name, any const&) {
        seen.push_back(name);
        d.clear();
    });
    EXPECT_EQ(seen, std::vector<std::string>{"q"});
}

// A storage moved into (a scope whose stack grew) is the same scope: a
// reference found in it stays found, a definition made before still counts,
// and a loop pass's replace flag holds; the storage moved from starts anew.
TEST(DomainType, MovedStorageKeepsItsActivationAndRunState) {
    std::vector<domain_type> stack(1);
    var_id x("x");
    EXPECT_TRUE(stack[0].add_var_optimal(x, "1", false));
    std::uint64_t const activation = stack[0].activation();
    stack.reserve(stack.capacity() * 4);  // moves the storage
    EXPECT_EQ(stack[0].activation(), activation);
    EXPECT_TRUE(stack[0].holds(x));
    EXPECT_FALSE(stack[0].add_var_optimal(x, "2", false));
    stack[0].reenter();
    stack.reserve(stack.capacity() * 4);
    EXPECT_TRUE(stack[0].is_reentered());
    EXPECT_TRUE(stack[0].add_var_optimal(x, "3", false));
    EXPECT_EQ(text(stack[0].get_var("x")), "3");

    domain_type from;
    from.add_var("y", "y");
    from.reenter();
    domain_type const into(std::move(from));
    EXPECT_EQ(text(into.get_var("y")), "y");
    EXPECT_TRUE(into.is_reentered());
    EXPECT_EQ(from.size(), 0u);
    EXPECT_FALSE(from.is_reentered());
    EXPECT_NE(from.activation(), into.activation());
}

TEST(NameSpace, CopySharesValuesButNotBindings) {
    auto original = std::make_shared<tn::name_space>();
    for (auto name : {"a", "b", "c", "d", "e", "f"}) original->get_domain().add_var(name, any(std::string(name)));
    tn::name_space copy(*original);

    // The copy binds the names in the source's order.
    for (auto const& [name, value] : original->get_domain().entries()) {
        EXPECT_EQ(copy.get_domain().get_slot_id(name), original->get_domain().get_slot_id(name));
        EXPECT_EQ(copy.get_domain().get_var(name).get_proxy(), value.get_proxy());
    }

    original->get_domain().add_var("a", "rebound");
    EXPECT_EQ(text(copy.get_domain().get_var("a")), "a");
    original->get_domain().get_var("b").val<std::string>() = "changed inside";
    EXPECT_EQ(text(copy.get_domain().get_var("b")), "changed inside");
}

TEST(NameSpace, TakesOverAGivenStorage) {
    domain_type storage;
    storage.add_var("x", "x");
    var_id id("x");
    storage.get_var_no_check(id);
    tn::name_space ns(std::move(storage));
    EXPECT_EQ(storage.size(), 0u);
    EXPECT_NE(ns.get_domain().identity(), storage.identity());
    EXPECT_EQ(text(ns.get_domain().get_var_no_check(id)), "x");
}

TEST(NameSpace, MadeValueIsProtected) {
    auto ns = std::make_shared<tn::name_space>();
    any value = tn::make_namespace(ns);
    EXPECT_EQ(value.protect_level(), 1);
    EXPECT_FALSE(value.is_rvalue());
    EXPECT_EQ(value.const_val<std::shared_ptr<tn::name_space>>(), ns);
    EXPECT_EQ(value.get_type_name(), "tn::namespace");

    any other("other");
    EXPECT_EQ(error_text([&] { other.swap(value, true); }), "Orvanta Error:E000J");
    EXPECT_EQ(error_text([&] { value.swap(other, true); }), "Orvanta Error:E000J");
    EXPECT_EQ(value.const_val<std::shared_ptr<tn::name_space>>(), ns);
    EXPECT_EQ(text(other), "other");
}

}  // namespace
