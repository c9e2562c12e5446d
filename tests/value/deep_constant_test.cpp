// A folded literal is made constant at every depth, while copies of it stay
// ordinary at every depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "value/deep_constant.hpp"
#include "value/pointer.hpp"
#include "value_test_support.hpp"

namespace {
using namespace value_test;

// The values a container holds. Without `shared`, only those a copy makes
// its own: not the keys of a hash_map or the elements of a hash_set.
std::vector<any> held(any const& container, bool shared = true) {
    std::vector<any> elements;
    if (container.holds<array_type>())
        for (any const& e : container.const_val<array_type>()) elements.push_back(e);
    else if (container.holds<list_type>())
        for (any const& e : container.const_val<list_type>()) elements.push_back(e);
    else if (container.holds<pair_type>())
        elements = {container.const_val<pair_type>().first, container.const_val<pair_type>().second};
    else if (container.holds<hash_map_type>())
        for (auto const& [k, v] : container.const_val<hash_map_type>()) {
            if (shared) elements.push_back(k);
            elements.push_back(v);
        }
    else if (shared && container.holds<hash_set_type>())
        for (any const& e : container.const_val<hash_set_type>()) elements.push_back(e);
    return elements;
}

TEST(DeepConstant, ReachesEveryContainerKindAtEveryDepth) {
    struct Case {
        char const* name;
        any value;
    };
    // Each container kind holds others (keys and set elements are scalars).
    std::vector<Case> const cases = {
        {"array", array_of({list_of({num(1)}), num(2)})},
        {"list", list_of({pair_of(num(1), array_of({num(2)}))})},
        {"pair", pair_of(map_of({{str("k"), array_of({num(1)})}}), num(2))},
        {"hash_map", map_of({{str("k"), set_of({num(2)})}})},
        {"hash_set", set_of({str("s"), num(1)})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<any> const roots{c.value};
        tn_impl::make_deeply_constant(roots);
        std::vector<any> pending{c.value};
        int reached = 0;
        while (!pending.empty()) {
            any value = pending.back();
            pending.pop_back();
            ++reached;
            EXPECT_EQ(value.protect_level(), 2) << value.to_string();
            for (any const& element : held(value)) pending.push_back(element);
        }
        EXPECT_GE(reached, 3);

        // A copy is ordinary at every depth, as the copy of any constant is.
        pending = {tn::copy(c.value)};
        while (!pending.empty()) {
            any value = pending.back();
            pending.pop_back();
            EXPECT_EQ(value.protect_level(), 0) << value.to_string();
            for (any const& element : held(value, false)) pending.push_back(element);
        }
    }
}

TEST(DeepConstant, CopiesOfANestedArrayAreOrdinaryAtEveryDepth) {
    any const literal = array_of({array_of({array_of({num(1)})}), num(2)});
    tn_impl::make_deeply_constant({literal});
    any const copy = tn::copy(literal);
    any const& innermost = copy.const_val<array_type>()[0].const_val<array_type>()[0];
    innermost.val<array_type>()[0].val<tn::numeric>() = 5;
    copy.const_val<array_type>()[0].val<array_type>().push_back(num(3));
    EXPECT_EQ(copy.to_string(), "{{{5}, 3}, 2}");
    EXPECT_EQ(literal.to_string(), "{{{1}}, 2}");
    EXPECT_EQ(thrown_text([&] { literal.const_val<array_type>()[0].val<array_type>().clear(); }), qel_text("E000K"));
}

TEST(DeepConstant, LeavesWhatAValueOnlyRefersTo) {
    any const target = array_of({num(1)});
    any const pointer = pointer_to(target);
    any const holder = array_of({pointer});
    tn_impl::make_deeply_constant({holder});
    EXPECT_EQ(pointer.protect_level(), 2);
    EXPECT_EQ(target.protect_level(), 0);
    EXPECT_EQ(target.const_val<array_type>()[0].protect_level(), 0);
}

TEST(DeepConstant, ClearsTheMovableMarkSoCopiesDoNotTakeElementsOver) {
    any const element = array_of({num(1)});
    element.mark_as_rvalue(true);
    any const literal = array_of({element});
    tn_impl::make_deeply_constant({literal});
    EXPECT_FALSE(element.is_rvalue());
    any const copy = tn::copy(literal);
    EXPECT_NE(copy.const_val<array_type>()[0].get_proxy(), element.get_proxy());
}

TEST(DeepConstant, EndsOnAContainerHoldingItselfAndOnDeepNesting) {
    any const looped = array_of({num(1)});
    looped.val<array_type>().push_back(looped);
    tn_impl::make_deeply_constant({looped, looped});
    EXPECT_EQ(looped.protect_level(), 2);
    EXPECT_EQ(looped.const_val<array_type>()[0].protect_level(), 2);
    const_cast<array_type&>(looped.const_val<array_type>()).clear();

    // Far deeper than the native stack would allow a recursive walk.
    any deep = num(0);
    for (int i = 0; i < 200000; ++i) deep = array_of({deep});
    tn_impl::make_deeply_constant({deep});
    any const* at = &deep;
    int depth = 0;
    while (at->holds<array_type>()) {
        EXPECT_EQ(at->protect_level(), 2);
        at = &at->const_val<array_type>()[0];
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
    EXPECT_EQ(at->protect_level(), 2);
    // Released one level at a time: a chain this deep would overflow the
    // stack if released in one go.
    while (deep.holds<array_type>()) {
        any const inner = deep.const_val<array_type>()[0];
        deep = inner;
    }
}
}  // namespace
