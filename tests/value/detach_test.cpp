// Copies of containers: clone shares the elements, detach makes them
// independent to any depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "value_test_support.hpp"

namespace {
using namespace value_test;

// Contrasts the two ways to copy a container by comparing proxies: equal proxies mean one shared
// value, different proxies mean that a write to one side cannot reach the other.
TEST(Detach, CloneSharesElementsAndCopyDetachesThem) {
    any inner = array_of({num(1)});
    any source = array_of({inner, num(2)});

    // The assignment alone is not the copy under study. clone works on shallow in place and gives
    // it an array of its own, whose first element is still the proxy of inner.
    any shallow = source;
    shallow.clone();
    EXPECT_NE(shallow.get_proxy(), source.get_proxy());
    EXPECT_EQ(shallow.const_val<array_type>()[0].get_proxy(), inner.get_proxy());

    any deep = tn::copy(source);
    any const& deep_inner = deep.const_val<array_type>()[0];
    EXPECT_NE(deep_inner.get_proxy(), inner.get_proxy());
    // The number inside the inner array is checked as well, because a copy that stopped after one
    // level would pass the previous check and still share this number.
    EXPECT_NE(deep_inner.const_val<array_type>()[0].get_proxy(), inner.const_val<array_type>()[0].get_proxy());
    // Writes through the copy two levels down: 1 becomes 9 in deep, while source must go on
    // printing 1.
    deep_inner.val<array_type>()[0].val<tn::numeric>() = 9;
    EXPECT_EQ(source.to_string(), "{{1}, 2}");
    EXPECT_EQ(deep.to_string(), "{{9}, 2}");
}

TEST(Detach, ElementsByKind) {
    // Each element of every container kind, before and after detach.
    any marked = num(1);
    // A constant with protection level 2. Detaching must replace it with an ordinary copy in the
    // containers and leave this original constant.
    any constant_element = any::make_constant<tn::numeric>(2);
    any key = str("k");
    any set_element = num(3);
    struct Case {
        char const* name;
        any container;
        std::vector<any> elements;  // as held before detach
        std::vector<bool> shared;   // element keeps its proxy after detach
    };
    // The shared column follows three rules: an element marked movable is taken over with its
    // proxy, a constant is replaced by a copy, and hash_map keys and hash_set elements stay
    // shared.
    const std::vector<Case> cases = {
        {"array", array_of({marked, constant_element, any()}), {marked, constant_element, any()}, {true, false, true}},
        {"list", list_of({constant_element, marked}), {constant_element, marked}, {false, true}},
        {"pair", pair_of(constant_element, marked), {constant_element, marked}, {false, true}},
        {"hash_map key and value", map_of({{key, constant_element}}), {key, constant_element}, {true, false}},
        {"hash_set", set_of({set_element}), {set_element}, {true}},
    };
    // Lists the elements in the order of the elements column. The hash_map branch assigns instead
    // of appending, which suffices because the map in the table has one entry, and the last branch
    // takes the container to be a hash_set.
    auto held = [](any const& container) {
        std::vector<any> elements;
        if (container.type() == typeid(array_type))
            for (auto const& e : container.const_val<array_type>()) elements.push_back(e);
        else if (container.type() == typeid(list_type))
            for (auto const& e : container.const_val<list_type>()) elements.push_back(e);
        else if (container.type() == typeid(pair_type))
            elements = {container.const_val<pair_type>().first, container.const_val<pair_type>().second};
        else if (container.type() == typeid(hash_map_type))
            for (auto const& [k, v] : container.const_val<hash_map_type>()) elements = {k, v};
        else
            for (auto const& e : container.const_val<hash_set_type>()) elements.push_back(e);
        return elements;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, because detach clears the mark. The mark belongs to the shared
        // proxy, so setting it here also reaches the element already stored in the container.
        marked.mark_as_rvalue(true);
        c.container.detach();
        std::vector<any> after = held(c.container);
        // Stops here on a mismatch, since the loop below indexes the three vectors with the same
        // i.
        ASSERT_EQ(after.size(), c.elements.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i].get_proxy() == c.elements[i].get_proxy(), c.shared[i]);
            EXPECT_EQ(after[i], c.elements[i]);
            EXPECT_FALSE(after[i].is_rvalue());
            if (!c.shared[i]) {
                EXPECT_EQ(after[i].protect_level(), 0);
            }
        }
    }
    // Four of the containers held this constant and were detached. Its level is still 2, so they
    // got copies instead of having the protection lifted from the original.
    EXPECT_EQ(constant_element.protect_level(), 2);
}

TEST(Detach, HashMapKeysStaySharedAndValuesBecomeIndependent) {
    any key = str("a");
    any value = array_of({num(1)});
    any source = map_of({{key, value}});
    any copy = tn::copy(source);
    // The names refer to the entry inside the copied map, so the push_back below changes the copy
    // itself.
    auto const& [copy_key, copy_value] = *copy.const_val<hash_map_type>().begin();
    EXPECT_EQ(copy_key.get_proxy(), key.get_proxy());
    EXPECT_NE(copy_value.get_proxy(), value.get_proxy());
    copy_value.val<array_type>().push_back(num(2));
    EXPECT_EQ(source.to_string(), "tn::hash_map => {a : {1}}");
    EXPECT_EQ(copy.to_string(), "tn::hash_map => {a : {1, 2}}");
}

// An array that contains itself has no finite depth, so comparing, detaching and copying must each
// end in the runtime error instead of exhausting the native stack.
TEST(Detach, ValueReachingItselfRaisesStackOverflow) {
    any array = array_of({num(1)});
    array.val<array_type>().push_back(array);
    any other = array_of({num(1)});
    other.val<array_type>().push_back(other);
    std::string const overflow = runtime_text("Stack overflow.");

    // Both loops have the same shape, so no difference ends the comparison early: 1 equals 1, then
    // each second element leads back to its own array.
    EXPECT_EQ(thrown_text([&] { (void)(array == other); }), overflow);
    EXPECT_EQ(thrown_text([&] { array.detach(); }), overflow);
    EXPECT_EQ(thrown_text([&] { (void)tn::copy(array); }), overflow);
    // The failed detach left the array as it was.
    auto const& elements = array.const_val<array_type>();
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[1].get_proxy(), array.get_proxy());

    // Breaks the two reference cycles. Each array holds a reference to itself, so its count would
    // otherwise never reach zero.
    array.val<array_type>().clear();
    other.val<array_type>().clear();
}
}  // namespace
