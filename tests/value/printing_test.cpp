// The text of every scalar and container kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "instance/process_context.hpp"
#include "value_test_support.hpp"

namespace {
using namespace value_test;

struct Case {
    char const* name;
    any value;
    std::string text;
};

// A mismatch is reported with its case name and the remaining cases still run.
void expect_texts(std::vector<Case> const& cases) {
    for (auto const& c : cases) {
        EXPECT_EQ(c.value.to_string(), c.text) << c.name;
    }
}

TEST(Printing, NumbersAtDefaultPrecision) {
    // The texts below hold only for eight significant digits, so another setting ends the test
    // here.
    ASSERT_EQ(tn::current_process->output_precision, 8);
    // 123456789.0 needs nine digits, so it is rounded to eight and turns to exponent form, while
    // 12345678.0 still fits. Integers ignore the precision, as the nineteen digits of INT64_MIN
    // show.
    expect_texts({
        {"half", num(0.5), "0.5"},
        {"whole float", num(1.0), "1"},
        {"pi", num(3.14159265358979), "3.1415927"},
        {"eight digits", num(12345678.0), "12345678"},
        {"nine digits", num(123456789.0), "1.2345679e+08"},
        {"small", num(0.0001), "0.0001"},
        {"smaller", num(0.00001), "1e-05"},
        {"negative zero", num(-0.0), "-0"},
        {"infinity", num(std::numeric_limits<double>::infinity()), "inf"},
        {"integer", num(42), "42"},
        {"negative integer", num(-7), "-7"},
        {"integer beyond float digits", num(INT64_MIN), "-9223372036854775808"},
    });
}

TEST(Printing, PrecisionComesFromTheCurrentProcess) {
    // The setting is shared by whatever prints in this process, so it is put back as soon as both
    // texts are made and before they are compared.
    int const saved = tn::current_process->output_precision;
    tn::current_process->output_precision = 3;
    std::string const pi = num(3.14159265358979).to_string();
    std::string const integer = num(123456).to_string();
    tn::current_process->output_precision = saved;
    EXPECT_EQ(pi, "3.14");
    EXPECT_EQ(integer, "123456");
}

TEST(Printing, Scalars) {
    // Each pointer level adds its own prefix before the text of its target, so two levels print it
    // twice. Strings are printed without quotes, at the top level and behind a pointer alike.
    expect_texts({
        {"true", any(true), "true"},
        {"false", any(false), "false"},
        {"char", any('x'), "x"},
        {"string", str("a b"), "a b"},
        {"empty string", str(""), ""},
        {"null", any(tn::null_pointer), "null"},
        {"pointer to a number", pointer_to(num(5)), "tn::pointer => 5"},
        {"pointer to a pointer", pointer_to(pointer_to(str("x"))), "tn::pointer => tn::pointer => x"},
        {"pointer to an array", pointer_to(array_of({num(1)})), "tn::pointer => {1}"},
    });
}

TEST(Printing, Containers) {
    // An empty value prints as Null, unlike the null pointer's lowercase null. Arrays and pairs
    // carry no type prefix; lists, maps and sets do, even when empty.
    expect_texts({
        {"array", array_of({num(1), str("a"), any()}), "{1, a, Null}"},
        {"empty array", array_of({}), "{}"},
        {"nested array", array_of({array_of({num(1), num(2.5)}), array_of({})}), "{{1, 2.5}, {}}"},
        {"list", list_of({num(1), num(2)}), "list => {1, 2}"},
        {"empty list", list_of({}), "list => {}"},
        {"hash_map", map_of({{str("a"), num(1)}}), "tn::hash_map => {a : 1}"},
        {"hash_map with an empty value", map_of({{num(2), any()}}), "tn::hash_map => {2 : Null}"},
        {"empty hash_map", map_of({}), "tn::hash_map => {}"},
        {"hash_set", set_of({str("a")}), "tn::hash_set => {a}"},
        {"empty hash_set", set_of({}), "tn::hash_set => {}"},
        {"pair", pair_of(num(1), num(2.5)), "1 : 2.5"},
        {"pair of empty values", pair_of(any(), any()), "Null : Null"},
        {"array of pairs", array_of({pair_of(num(1), str("x"))}), "{1 : x}"},
    });
}

TEST(Printing, ContainersWithSeveralEntriesJoinInIterationOrder) {
    // The order of a hash table's entries is not fixed here, so the expected text is built by
    // walking the same map that is printed.
    any map = map_of({{num(1), str("a")}, {num(2), str("b")}, {num(3), str("c")}});
    std::string expected = "tn::hash_map => {";
    for (auto const& [key, value] : map.const_val<hash_map_type>()) expected += key.to_string() + " : " + value.to_string() + ", ";
    // Cuts the last comma and space, which is valid because the map has entries.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(map.to_string(), expected + "}");

    any set = set_of({num(1), num(2), num(3)});
    expected = "tn::hash_set => {";
    for (auto const& element : set.const_val<hash_set_type>()) expected += element.to_string() + ", ";
    expected.resize(expected.size() - 2);
    EXPECT_EQ(set.to_string(), expected + "}");
}

TEST(Printing, Ranges) {
    // Adding this step to itself gives 2^63, one more than INT64_MAX, so the wrapping case can
    // hold only 0 and 2^62.
    constexpr std::int64_t two_to_62 = std::int64_t{1} << 62;
    double const nan = std::nan("");
    // The end is exclusive: 0..3 stops at 2, and 0..1 by 0.25 stops at 0.75. A step larger than
    // the span still yields the first element. At 1e30 adding 1 gives the same double, so that
    // walk could never advance.
    expect_texts({
        {"0..3", range_of(0, 3), "tn::range => {0, 1, 2}"},
        {"3..3", range_of(3, 3), "tn::range => {}"},
        {"5..0", range_of(5, 0), "tn::range => {}"},
        {"0..1 step 0.25", range_of(0, 1, 0.25), "tn::range => {0, 0.25, 0.5, 0.75}"},
        {"floating bounds", range_of(0.5, 2.5), "tn::range => {0.5, 1.5}"},
        {"step past end", range_of(0, 10, 100), "tn::range => {0}"},
        {"NaN begin", range_of(nan, 3), "tn::range => {}"},
        // Steps that never bring the element to end print the empty range.
        {"zero step", range_of(0, 3, 0), "tn::range => {}"},
        {"negative step", range_of(0, 3, -1), "tn::range => {}"},
        {"floating step too small to move", range_of(1e30, 2e30, 1), "tn::range => {}"},
        // An integer sum that would wrap past the 64-bit range ends the walk:
        // the element after it lies beyond end.
        {"wrapping step", range_of(0, INT64_MAX, two_to_62), "tn::range => {0, 4611686018427387904}"},
        {"wrapping at the top", range_of(INT64_MAX - 2, INT64_MAX, INT64_MAX),
         "tn::range => {9223372036854775805}"},
    });
}

TEST(Printing, ValueReachingItselfRaisesStackOverflow) {
    any array = array_of({num(1)});
    // The array now holds itself, so printing it without a depth check would never end.
    array.val<array_type>().push_back(array);
    any list = list_of({});
    // This cycle runs through two containers, list to array and back to list, so the guard must
    // work across kinds.
    list.val<list_type>().push_back(array_of({list}));
    any pointer = pointer_to(any());
    pointer.val<tn::pointer>().target() = pointer;

    // Each value must raise the runtime's own error, which the test can catch, instead of
    // exhausting the native stack.
    for (any const& value : {array, list, pointer})
        EXPECT_EQ(thrown_text([&] { (void)value.to_string(); }), runtime_text("Stack overflow.")) << value.get_type_name();

    // Break the cycles so the values are released.
    array.val<array_type>().clear();
    // Emptying the list is enough, because the inner array is held by the list and goes with its
    // entry.
    list.val<list_type>().clear();
    pointer.val<tn::pointer>().target() = any();
    // The array prints normally once its cycle is gone, so the earlier error left nothing behind
    // that stops printing.
    EXPECT_EQ(array.to_string(), "{}");
}

TEST(Printing, StreamOutput) {
    std::ostringstream out;
    // Streaming must give the same text as to_string, including for an empty value.
    out << array_of({num(1), any()}) << '|' << any();
    EXPECT_EQ(out.str(), "{1, Null}|Null");
}
}  // namespace
