// Integer conversion, type names and member namespaces of the value kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "value/ext.hpp"
#include "value_test_support.hpp"

namespace {
using namespace value_test;

// Each row states what to_integer gives for a value that has an integer reading: numbers,
// booleans, chars, digit strings, a native int and the empty value, which reads as 0 rather than
// being refused.
TEST(ToInteger, ByKind) {
    struct Case {
        char const* name;
        any value;
        long long integer;
    };
    // The char rows pass through a signed 8-bit char, so 233 is stored as 233 - 256 = -23 and
    // keeps its sign when widened, while 127 is the largest char that stays positive. The float
    // -9223372036854775808.0 is exactly -2^63, so it still fits.
    const std::vector<Case> cases = {
        {"integer", num(INT64_MIN), INT64_MIN},
        {"negative float truncates toward zero", num(-2.7), -2},
        {"positive float", num(2.7), 2},
        {"lowest 64-bit float", num(-9223372036854775808.0), INT64_MIN},
        {"true", any(true), 1},
        {"false", any(false), 0},
        {"char 233", any(static_cast<char>(233)), -23},
        {"char 127", any(static_cast<char>(127)), 127},
        {"leading zeros", str("007"), 7},
        {"largest digits", str("9223372036854775807"), INT64_MAX},
        {"native int", any(-5), -5},
        {"empty value", any(), 0},
    };
    for (auto const& c : cases) EXPECT_EQ(c.value.to_integer(), c.integer) << c.name;
}

// Refusals come in three forms: a string with a character other than a digit gives the format
// message, a kind or number with no 64-bit reading gives E000M, and digit strings that are empty
// or too large throw the standard exceptions.
TEST(ToInteger, Refusals) {
    struct Case {
        char const* name;
        any value;
        std::string error;
    };
    double const inf = std::numeric_limits<double>::infinity();
    std::string const wrong_format = runtime_text("Wrong literal format.");
    // The float 9223372036854775808.0 is 2^63, one more than INT64_MAX, so it is the first whole
    // number above the range. The list, hash_map and hash_set rows are empty on purpose: an empty
    // container is refused, unlike the empty value, which converts to 0.
    const std::vector<Case> cases = {
        {"minus sign", str("-1"), wrong_format},
        {"plus sign", str("+1"), wrong_format},
        {"point", str("1.5"), wrong_format},
        {"leading space", str(" 1"), wrong_format},
        {"trailing space", str("1 "), wrong_format},
        {"non-ASCII digit", str("\xd9\xa1"), wrong_format},
        {"NaN", num(std::nan("")), qel_text("E000M")},
        {"infinity", num(inf), qel_text("E000M")},
        {"negative infinity", num(-inf), qel_text("E000M")},
        {"beyond the 64-bit range", num(1e30), qel_text("E000M")},
        {"two to the 63", num(9223372036854775808.0), qel_text("E000M")},
        {"pointer", pointer_to(num(1)), qel_text("E000M")},
        {"null", any(tn::null_pointer), qel_text("E000M")},
        {"array", array_of({num(1)}), qel_text("E000M")},
        {"list", list_of({}), qel_text("E000M")},
        {"hash_map", map_of({}), qel_text("E000M")},
        {"hash_set", set_of({}), qel_text("E000M")},
        {"pair", pair_of(num(1), num(2)), qel_text("E000M")},
        {"range", range_of(0, 3), qel_text("E000M")},
    };
    // The whole message is compared, so a row also fails when the value is refused for a different
    // reason than the one listed.
    for (auto const& c : cases) EXPECT_EQ(thrown_text([&] { (void)c.value.to_integer(); }), c.error) << c.name;

    // Texts of digits that the standard conversion refuses keep its errors.
    EXPECT_THROW((void)str("").to_integer(), std::invalid_argument);
    // These digits are INT64_MAX + 1. They pass the digit check, so the overflow surfaces as
    // out_of_range and not as the E000M that the float of the same size gives.
    EXPECT_THROW((void)str("9223372036854775808").to_integer(), std::out_of_range);
}

TEST(Kinds, TypeNamesAndMemberNamespaces) {
    struct Case {
        any value;
        std::string type_name;
        tn_impl::ext_ptr const* ext;  // null: the kind has no member namespace
    };
    // The last row holds a native int, not a tn::numeric. It therefore reports the demangled C++
    // type name and has no member namespace, although it converts to an integer like a number
    // does.
    const std::vector<Case> cases = {
        {num(1), "tn::numeric", &tn_impl::number_ext},
        {any(true), "tn::boolean", nullptr},
        {any('c'), "tn::char", &tn_impl::char_ext},
        {str("s"), "tn::string", &tn_impl::string_ext},
        {any(tn::null_pointer), "tn::pointer", nullptr},
        {array_of({}), "tn::array", &tn_impl::array_ext},
        {list_of({}), "tn::list", &tn_impl::list_ext},
        {map_of({}), "tn::hash_map", &tn_impl::hash_map_ext},
        {set_of({}), "tn::hash_set", &tn_impl::hash_set_ext},
        {pair_of(any(), any()), "tn::pair", &tn_impl::pair_ext},
        {range_of(0, 1), "tn::range", nullptr},
        {any(1), tn_impl::cxx_demangle(typeid(int).name()), nullptr},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.type_name);
        EXPECT_EQ(c.value.get_type_name(), c.type_name);
        // Addresses are compared, so get_ext has to return a reference to the one namespace object
        // of the kind, not an equal copy. A kind without one throws, and the message carries the
        // same type name as checked above.
        if (c.ext != nullptr)
            EXPECT_EQ(&c.value.get_ext(), c.ext);
        else
            EXPECT_EQ(thrown_text([&] { c.value.get_ext(); }),
                      runtime_text("Target type \"" + c.type_name + "\" doesn't have extension field."));
    }
}

TEST(Kinds, NumbersFromNativeTypes) {
    struct Case {
        char const* name;
        tn::numeric value;
        bool integer;
        tn::numeric expected;
    };
    // 4294967295u is 2^32 - 1 and must stay positive, where sign extension would make it -1.
    // UINT64_MAX has 64 set bits, which read as a signed 64-bit number are -1. 2.5 is exact in
    // binary, so widening the float loses nothing.
    const std::vector<Case> cases = {
        {"int is sign-extended", tn::numeric(-1), true, tn::numeric(-1LL)},
        {"unsigned int is zero-extended", tn::numeric(4294967295u), true, tn::numeric(4294967295LL)},
        {"unsigned 64-bit keeps its bits", tn::numeric(UINT64_MAX), true, tn::numeric(-1LL)},
        {"float", tn::numeric(2.5f), false, tn::numeric(2.5L)},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.value.is_integer(), c.integer) << c.name;
        EXPECT_EQ(c.value, c.expected) << c.name;
    }
}
}  // namespace
