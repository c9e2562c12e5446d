// Failures inside the string, number and char members: positions outside the
// string, numbers without an integer form, non-character separators and
// negative cut counts. A member that fails leaves its receiver as it was.
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "library_test_support.hpp"
#include "value/numeric.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// Literals passed to these two overloads need the suffix L or LL. float_type is long double here,
// and a plain int converts equally well to either parameter, so a call such as num(3) would be
// ambiguous.
any num(tn::numeric::float_type value) { return any(tn::numeric(value)); }
any num(long long value) { return any(tn::numeric(value)); }

TEST(ScalarErrors, StringMembersLeaveTheReceiverOnFailure) {
    // Positions outside the string are reported with this text, whereas a negative count for cut
    // has a message of its own.
    std::string const out_of_range = "basic_string";
    std::string const no_integer = qel::error("E000M").what();
    std::string const not_a_char = qel::error("E0006").what();
    auto const nan = std::numeric_limits<tn::numeric::float_type>::quiet_NaN();
    auto const inf = std::numeric_limits<tn::numeric::float_type>::infinity();
    any const x = any(std::string("x"));
    struct Case {
        char const* name;
        std::vector<any> rest;  // the arguments after the receiver "abc"
        std::string error;
    };
    // Limits are measured against the length 3. assign needs an existing character, so 3 is
    // already too far, while the others are tried at 4. -2.5 has an integer form and fails as a
    // position; NaN, the infinities and 1e19, which is above 2^63, fail earlier as numbers. In
    // split, one valid separator does not save a list that also holds a string.
    Case const cases[] = {
        {"assign", {num(3LL), any('x')}, out_of_range},
        {"assign", {num(-1LL), any('x')}, out_of_range},
        {"insert", {num(4LL), x}, out_of_range},
        {"insert", {num(-1LL), x}, out_of_range},
        {"erase", {num(4LL), num(1LL)}, out_of_range},
        {"replace", {num(4LL), num(1LL), x}, out_of_range},
        {"substr", {num(4LL), num(1LL)}, out_of_range},
        {"substr", {num(-2.5L), num(1LL)}, out_of_range},
        {"substr", {num(nan), num(1LL)}, no_integer},
        {"erase", {num(0LL), num(inf)}, no_integer},
        {"find", {x, num(nan)}, no_integer},
        {"rfind", {x, num(-inf)}, no_integer},
        {"insert", {num(1e19L), x}, no_integer},
        {"cut", {num(-1LL)}, "lang: Out of range."},
        {"cut", {num(nan)}, no_integer},
        {"split", {any(std::deque<any>{any(','), x})}, not_a_char},
    };
    for (Case const& c : cases) {
        any receiver = any(std::string("abc"));
        std::vector<any> args{receiver};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(error_text([&] { call(string_ext, c.name, args); }), c.error) << c.name;
        // The argument list shares this string, so a change made before the failure would show.
        EXPECT_EQ(receiver.const_val<std::string>(), "abc") << c.name;
    }
}

TEST(ScalarErrors, NumbersWithoutAnIntegerForm) {
    std::string const no_integer = qel::error("E000M").what();
    auto const limits = std::numeric_limits<tn::numeric::float_type>();
    // The range of long long ends near 9.22e18, so 9.3e18 is just outside it on either side.
    for (tn::numeric::float_type bad : {limits.quiet_NaN(), limits.infinity(), -limits.infinity(), 9.3e18L, -9.3e18L}) {
        any n = num(bad);
        EXPECT_EQ(error_text([&] { call(number_ext, "ntoi", {n}); }), no_integer) << bad;
        // The failed conversion leaves the value a float, so the same bad number goes into the
        // next two calls.
        EXPECT_TRUE(n.const_val<tn::numeric>().is_float()) << bad;
        EXPECT_EQ(error_text([&] { call(char_ext, "from_ascii", {n}); }), no_integer) << bad;
        EXPECT_EQ(error_text([&] { call(math_ext, "randint", {num(0LL), n}); }), no_integer) << bad;
    }
    // -2^63 itself has an integer form
    any lowest = num(-9223372036854775808.0L);
    // A power of two is exact in floating point, so no rounding moves the lower limit; it equals
    // the smallest long long.
    EXPECT_EQ(call(number_ext, "ntoi", {lowest}).const_val<tn::numeric>(),
              tn::numeric(std::numeric_limits<long long>::min()));
}
}  // namespace
}  // namespace library_test
