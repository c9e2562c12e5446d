// Equality and hashing of values, and values as hash table keys.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "value_test_support.hpp"

namespace {
using namespace value_test;

// Numbers compare across the integer and floating forms, but other kinds are not converted: a
// script number 1 equals neither "1", true nor a native int 1. Containers compare by content,
// ranges by identity.
TEST(Equality, ByKind) {
    struct Case {
        char const* name;
        any a, b;
        bool equal;
    };
    double const nan = std::nan("");
    // Named values are needed for the identity rows: pointers are equal only if they lead to the
    // same value, and a range equals itself but not another range with the same fields.
    any shared_target = num(5);
    any range = range_of(0, 3);
    // The strings with a zero byte are built with an explicit length. From a plain literal both
    // would end at the zero and become "a", hiding the difference in the third byte. Order matters
    // for arrays and lists but not for hash_maps and hash_sets. A NaN element makes an array
    // unequal even to one built alike.
    const std::vector<Case> cases = {
        {"integer and float", num(1), num(1.0), true},
        {"zero and negative zero", num(0), num(-0.0), true},
        {"NaN", num(nan), num(nan), false},
        {"number and string", num(1), str("1"), false},
        {"number and boolean", num(1), any(true), false},
        {"number and native int", num(1), any(1), false},
        {"chars", any('a'), any('a'), true},
        {"strings differing in length", str("ab"), str("abc"), false},
        {"strings with a zero byte", any(std::string("a\0b", 3)), any(std::string("a\0c", 3)), false},
        {"pointers to one value", pointer_to(shared_target), pointer_to(shared_target), true},
        {"pointers to equal values", pointer_to(num(5)), pointer_to(num(5)), false},
        {"two nulls", any(tn::null_pointer), pointer_to(any()), true},
        {"arrays", array_of({num(1), any(), str("a")}), array_of({num(1.0), any(), str("a")}), true},
        {"arrays of different length", array_of({num(1)}), array_of({num(1), num(1)}), false},
        {"empty and non-empty element", array_of({any()}), array_of({num(0)}), false},
        {"array holding NaN", array_of({num(nan)}), array_of({num(nan)}), false},
        {"array and list", array_of({num(1)}), list_of({num(1)}), false},
        {"lists", list_of({num(1), num(2)}), list_of({num(1), num(2)}), true},
        {"lists in another order", list_of({num(1), num(2)}), list_of({num(2), num(1)}), false},
        {"hash_maps", map_of({{str("a"), num(1)}, {str("b"), num(2)}}), map_of({{str("b"), num(2)}, {str("a"), num(1)}}), true},
        {"hash_maps with another value", map_of({{str("a"), num(1)}}), map_of({{str("a"), num(2)}}), false},
        {"hash_maps with another key", map_of({{str("a"), num(1)}}), map_of({{str("b"), num(1)}}), false},
        {"hash_sets", set_of({num(1), num(2)}), set_of({num(2), num(1)}), true},
        {"hash_sets of different size", set_of({num(1)}), set_of({num(1), num(2)}), false},
        {"pairs", pair_of(num(1), array_of({})), pair_of(num(1), array_of({})), true},
        {"pairs differing in second", pair_of(num(1), num(2)), pair_of(num(1), num(3)), false},
        {"pairs of empty values", pair_of(any(), any()), pair_of(any(), any()), true},
        {"ranges with equal fields", range_of(0, 3), range_of(0, 3), false},
        {"one range", range, range, true},
    };
    // Each pair is compared in both directions, because the two operands may be of different kinds
    // and equality must not depend on which one is asked.
    for (auto const& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
        EXPECT_EQ(c.b == c.a, c.equal) << c.name << " (reversed)";
    }
}

TEST(Hashing, ByKind) {
    struct Case {
        char const* name;
        any value;
        std::size_t hash;
    };
    // A 64-bit significand marks the x87 extended format. Elsewhere the expected hash comes from
    // the bits of the double, so non-integral rows carry two numbers.
    constexpr bool x87 = LDBL_MANT_DIG == 64;
    // For -2.5, which is -1.25 * 2^1, the x87 significand is 0xa000000000000000 and the field of
    // sign and exponent is 0xc000; XORed they give 0xa00000000000c000. -2^63 still fits a signed
    // 64-bit integer and hashes as one, while 2^63 does not fit and takes the floating rule.
    // Character 233 is -23 as a signed char and is sign-extended.
    const std::vector<Case> cases = {
        {"integer", num(1), 1},
        {"negative integer", num(-1), ~std::size_t{0}},
        // An integral float hashes as its integer.
        {"float one", num(1.0), 1},
        {"float -2^63", num(-9223372036854775808.0), 0x8000000000000000ULL},
        // Any other float: the significand XOR the sign-and-exponent field, or the double's bits.
        {"float -2.5", num(-2.5), x87 ? 0xa00000000000c000ULL : 0xc004000000000000ULL},
        {"float 2^63", num(9223372036854775808.0), x87 ? 0x800000000000403eULL : 0x43e0000000000000ULL},
        {"infinity", num(HUGE_VAL), x87 ? 0x8000000000007fffULL : 0x7ff0000000000000ULL},
        {"integer zero", num(0), 0},
        {"float zero", num(0.0), 0},
        {"negative zero", num(-0.0), 0},
        {"true", any(true), 1},
        {"false", any(false), 0},
        {"char 233", any(static_cast<char>(233)), static_cast<std::size_t>(-23)},
        {"string", str("abc"), std::hash<std::string>()("abc")},
    };
    for (auto const& c : cases) EXPECT_EQ(c.value.hash(), c.hash) << c.name;
}

// Tables look for a key by its hash before they compare, so numbers that are equal in different
// forms must hash alike or one key could be stored twice.
TEST(Hashing, EqualNumbersHashEqually) {
    struct Case {
        char const* name;
        any integer, floating;
    };
    const std::vector<Case> cases = {
        {"three", num(3), num(3.0)},
        {"negative", num(-7), num(-7.0)},
        {"2^62", num(std::int64_t{1} << 62), num(4611686018427387904.0)},
        {"2^63 - 1 and the float below 2^63", num(INT64_MAX), num(std::nextafter(9223372036854775808.0L, 0.0L))},
        {"-2^63", num(INT64_MIN), num(-9223372036854775808.0)},
        {"zero and negative zero", num(0), num(-0.0)},
    };
    for (auto const& c : cases) {
        // The rule binds only numbers that compare equal, so a pair that differs on the platform
        // is passed over.
        if (c.integer != c.floating) continue;  // the float below 2^63 is 2^63 - 1 only in the x87 format
        EXPECT_EQ(c.integer.hash(), c.floating.hash()) << c.name;
    }
    // Four numbers go in and two stay: 2.0 meets 2, and 0 meets -0.0.
    any set = set_of({num(2), num(2.0), num(-0.0), num(0)});
    EXPECT_EQ(set.const_val<hash_set_type>().size(), 2u);
}

TEST(Hashing, UnhashableKinds) {
    // Empty containers are listed on purpose: the refusal depends on the kind and not on finding
    // an unhashable element inside.
    const std::vector<any> values = {
        pointer_to(num(1)), any(tn::null_pointer), array_of({}), list_of({}), map_of({}), set_of({}),
        pair_of(num(1), num(2)), range_of(0, 1),
    };
    for (auto const& value : values)
        EXPECT_EQ(thrown_text([&] { (void)value.hash(); }), qel_text("E000F")) << value.get_type_name();
}

TEST(Hashing, TypeNameCode) {
    // The fixed number pins the result of hash_gen, so that a change to the algorithm shows up
    // here. base_code must be that same function applied to the type's name.
    EXPECT_EQ(tn_impl::hash_gen("abc"), 193409669u);
    EXPECT_EQ(tn_impl::hash_gen_base<tn::constant_values>::base_code, tn_impl::hash_gen(typeid(tn::constant_values).name()));
}

TEST(HashTables, KeysFindEqualValues) {
    // The keys are a string, a number and a character, so one table has to handle different kinds
    // side by side.
    any map = map_of({{str("a"), num(1)}, {num(2), str("two")}, {any('c'), any(true)}});
    auto const& table = map.const_val<hash_map_type>();
    // The lookup uses a newly built string, not the value that was inserted, so it succeeds only
    // through equal hash and equal content.
    EXPECT_EQ(table.at(str("a")), num(1));
    EXPECT_EQ(table.at(num(2)), str("two"));
    EXPECT_EQ(table.at(any('c')), any(true));
    EXPECT_FALSE(table.contains(str("b")));
}

TEST(HashTables, UnhashableKeyLeavesTableUnchanged) {
    any map = map_of({{num(1), str("a")}, {num(2), str("b")}});
    any set = set_of({num(1), num(2)});
    // The texts are recorded before the failing calls, to show afterwards that neither contents
    // nor printed order changed.
    std::string const map_text = map.to_string(), set_text = set.to_string();
    for (any key : {array_of({}), pair_of(num(1), num(1)), pointer_to(num(1))}) {
        SCOPED_TRACE(key.get_type_name());
        auto& table = map.val<hash_map_type>();
        auto& elements = set.val<hash_set_type>();
        // emplace, operator[] and insert are separate ways in. operator[] creates a missing entry
        // before the assignment, so the hash has to be refused before an entry exists, or the size
        // would become 3.
        EXPECT_EQ(thrown_text([&] { table.emplace(key, num(3)); }), qel_text("E000F"));
        EXPECT_EQ(thrown_text([&] { table[key] = num(3); }), qel_text("E000F"));
        EXPECT_EQ(thrown_text([&] { elements.insert(key); }), qel_text("E000F"));
        EXPECT_EQ(table.size(), 2u);
        EXPECT_EQ(elements.size(), 2u);
        EXPECT_EQ(map.to_string(), map_text);
        EXPECT_EQ(set.to_string(), set_text);
        // Successful lookups show that the index still leads to the old entries, which the size
        // and the text alone would not prove.
        EXPECT_EQ(table.at(num(2)), str("b"));
        EXPECT_TRUE(elements.contains(num(1)));
    }
}
}  // namespace
