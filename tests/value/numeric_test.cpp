// Arithmetic and comparison of script numbers across the integer and
// floating forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "value_test_support.hpp"

namespace {
using tn::numeric;

TEST(Numeric, Arithmetic) {
    // The flag integer tells which form the result must have, since 2 and 2.0 would compare equal
    // and hide a wrong form.
    struct Case {
        char const* name;
        numeric result;
        bool integer;
        long double expected;
    };
    // A quotient is an integer only if both operands are and the division is exact: 6 / 3 gives
    // integer 2, 7 / 2 gives 3.5, and 6.0 / 3 stays floating. Remainder and power give floats even
    // for integers, and a remainder takes the sign of the dividend, so -7 % 3 is -1. INT64_MAX * 2
    // is 2^64 - 2, which wraps to -2.
    const std::vector<Case> cases = {
        {"int + int", numeric(2) + numeric(3), true, 5},
        {"int - int", numeric(2) - numeric(5), true, -3},
        {"int * int", numeric(4) * numeric(-5), true, -20},
        {"int + float", numeric(1) + numeric(0.5), false, 1.5},
        {"exact division", numeric(6) / numeric(3), true, 2},
        {"exact negative division", numeric(-6) / numeric(3), true, -2},
        {"inexact division", numeric(7) / numeric(2), false, 3.5},
        {"float division", numeric(6.0) / numeric(3), false, 2},
        {"remainder", numeric(7) % numeric(3), false, 1},
        {"negative remainder", numeric(-7) % numeric(3), false, -1},
        {"float remainder", numeric(7.5) % numeric(2), false, 1.5},
        {"power", pow(numeric(2), numeric(10)), false, 1024},
        {"negative power", pow(numeric(2), numeric(-1)), false, 0.5},
        {"negation", -numeric(4), true, -4},
        // Integer operations wrap in two's complement instead of trapping.
        {"+ past the top", numeric(INT64_MAX) + numeric(1), true, INT64_MIN},
        {"- past the bottom", numeric(INT64_MIN) - numeric(1), true, INT64_MAX},
        {"* past the top", numeric(INT64_MAX) * numeric(2), true, -2},
        {"negation of the lowest", -numeric(INT64_MIN), true, INT64_MIN},
        // Division follows the floating rule where the integer one would trap.
        {"lowest / -1", numeric(INT64_MIN) / numeric(-1), false, 9223372036854775808.0L},
        {"1 / 0", numeric(1) / numeric(0), false, std::numeric_limits<long double>::infinity()},
        {"-1 / 0", numeric(-1) / numeric(0), false, -std::numeric_limits<long double>::infinity()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.is_integer(), c.integer);
        // The raw value is read in the form just checked, so an integer is compared as an integer
        // and not through a conversion.
        if (c.integer)
            EXPECT_EQ(c.result.raw_integer(), static_cast<long long>(c.expected));
        else
            EXPECT_EQ(c.result.as_float(), c.expected);
    }
    // NaN equals nothing, itself included, so 0 / 0 cannot be a row of the table and is tested
    // with isnan.
    numeric const nan = numeric(0) / numeric(0);
    EXPECT_TRUE(nan.is_float());
    EXPECT_TRUE(std::isnan(nan.as_float()));
    // The quotient is 2^63, one more than INT64_MAX, and prints as a float with six decimals.
    EXPECT_EQ(tn_impl::any(numeric(INT64_MIN) / numeric(-1)).to_string(), "9.223372e+18");
}

TEST(Numeric, KeepsEveryValueExactly) {
    using limits = std::numeric_limits<long double>;
    // The values are the extremes of the format and some that need many significant bits: 1/3 has
    // no finite binary form, and 2^63 - 1 needs 63 bits. Storing them through a narrower type
    // would lose precision or range where long double is wider than double.
    for (long double const value : {0.0L, -0.0L, 1.0L / 3, -limits::max(), limits::min(), limits::denorm_min(),
                                    limits::epsilon(), limits::infinity(), 9223372036854775807.0L}) {
        tn_impl::any const held_value{numeric(value)};
        long double const back = held_value.const_val<numeric>().as_float();
        EXPECT_EQ(back, value);
        // The sign is checked separately because 0.0 == -0.0 holds, so a lost minus sign would
        // pass the comparison above.
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << static_cast<double>(value);
    }
    // In 0x0102030405060708 each byte is different, so bytes swapped or dropped while packing
    // would change the number.
    for (long long const value : {0LL, -1LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), 0x0102030405060708LL})
        EXPECT_EQ(tn_impl::any(numeric(value)).const_val<numeric>().raw_integer(), value);
    // NaN stands apart from the list because the equality check there would fail for it even when
    // it is kept correctly.
    EXPECT_TRUE(std::isnan(tn_impl::any(numeric(limits::quiet_NaN())).const_val<numeric>().as_float()));
    // A number packs into its holder: a value of a script number takes one
    // small heap block besides its proxy.
    EXPECT_LE(sizeof(tn_impl::any::holder<numeric>), 24u);
}

TEST(Numeric, ComparisonsMixingForms) {
    // The comparisons run while the table is built; a row stores just the answer and what it
    // should be.
    struct Case {
        char const* name;
        bool result;
        bool expected;
    };
    numeric const nan = numeric(std::nan(""));
    // With NaN on either side the ordering tests are false, and so is <=, while != is true; >= may
    // therefore not be computed as the negation of <. In the last row both integers would round to
    // 2^63 as doubles and look equal.
    const std::vector<Case> cases = {
        {"1 == 1.0", numeric(1) == numeric(1.0), true},
        {"0 == -0.0", numeric(0) == numeric(-0.0), true},
        {"NaN == NaN", nan == nan, false},
        {"NaN != NaN", nan != nan, true},
        {"1 < 1.5", numeric(1) < numeric(1.5), true},
        {"2 > 1.5", numeric(2) > numeric(1.5), true},
        {"1 <= 1.0", numeric(1) <= numeric(1.0), true},
        {"1 >= 1.5", numeric(1) >= numeric(1.5), false},
        {"NaN < 1", nan < numeric(1), false},
        {"1 < NaN", numeric(1) < nan, false},
        {"NaN <= NaN", nan <= nan, false},
        // Integers compare exactly, also where a double could not tell them apart.
        {"INT64_MAX - 1 < INT64_MAX", numeric(INT64_MAX - 1) < numeric(INT64_MAX), true},
    };
    for (auto const& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
}
}  // namespace

namespace {
// C++ leaves converting a float outside the integer's range undefined, so NaN and the limits have
// to be dealt with before the cast.
TEST(Numeric, SaturatingPositionsNeverRaise) {
    using limits = std::numeric_limits<long long>;
    long double const inf = std::numeric_limits<long double>::infinity();
    struct row {
        char const* name;
        numeric value;
        // Fractions are cut off toward zero, so 1.9 gives 1 and -0.5 gives 0. 2^63 is just one
        // above the largest long long and already clamps to it; -1e30 clamps to the lowest. NaN
        // has no nearest end and becomes 0.
        long long expected;
    } const cases[] = {
        {"integer", numeric(-7), -7},
        {"largest integer", numeric(limits::max()), limits::max()},
        {"real truncated toward zero", numeric(1.9), 1},
        {"negative real truncated toward zero", numeric(-0.5), 0},
        {"NaN", numeric(std::nanl("")), 0},
        {"two to the 63", numeric(9223372036854775808.0L), limits::max()},
        {"infinity", numeric(inf), limits::max()},
        {"below the range", numeric(-1e30L), limits::min()},
        {"negative infinity", numeric(-inf), limits::min()},
    };
    for (auto const& c : cases) EXPECT_EQ(tn::saturating_integer(c.value), c.expected) << c.name;
}
}  // namespace

namespace {
// The double a real goes out as is the one nearest its decimal, even where
// narrowing the long double would round the other way.
TEST(Numeric, NearestDoubleOfTheDecimal) {
    double const inf = std::numeric_limits<double>::infinity();
    // The largest double is needed to tell rounding down to it from overflowing to infinity, which
    // the rows just above the range distinguish.
    double const largest = std::numeric_limits<double>::max();
    struct row {
        char const* name;
        long double value;
        double expected;
    } const cases[] = {
        {"1e126, which narrowing rounds up", 1e126L, 1e126},
        {"7.4e47, which narrowing rounds down", 7.4e47L, 7.4e47},
        {"negative, small", -3.5043745550716e-110L, -3.5043745550716e-110},
        {"0.1", 0.1L, 0.1},
        {"held by a double exactly", 0.5L, 0.5},
        {"a decimal exactly halfway between two doubles", 9007199254740993.0L, 9007199254740992.0},
        // Exactly halfway, with a shortest decimal of 20 digits on the odd side.
        {"2^70 + 2^17, halfway, to the even double", 1180591620717411434496.0L, 1180591620717411303424.0},
        {"1 + 2^-53, halfway, to the even double", 1.00000000000000011102230246251565404236316680908203125L, 1.0},
        {"-(2^70 + 2^17)", -1180591620717411434496.0L, -1180591620717411303424.0},
        {"negative zero", -0.0L, -0.0},
        {"just above the largest double", 1.7976931348623158e308L, largest},
        {"beyond the double's range", 1.8e308L, inf},
        {"negative, beyond the double's range", -1e400L, -inf},
        {"subnormal", 2.5e-310L, 2.5e-310},
        {"nearer the least subnormal than zero", 3e-324L, 5e-324},
        {"below every subnormal", 1e-400L, 0.0},
    };
    for (auto const& c : cases) {
        double const nearest = tn::nearest_double(c.value);
        EXPECT_EQ(nearest, c.expected) << c.name;
        // Comparing the sign as well catches a negative zero that comes out positive, which
        // equality accepts.
        EXPECT_EQ(std::signbit(nearest), std::signbit(c.expected)) << c.name;
    }
    // NaN must pass through as NaN; no expected value in the table could match it.
    EXPECT_TRUE(std::isnan(tn::nearest_double(std::nanl(""))));
}
}  // namespace
