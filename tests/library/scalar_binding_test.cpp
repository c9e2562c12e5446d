// The bound signatures of the string, number, char and math members: name,
// kind, argument count, the count message and the type message of a wrong
// first argument; then later argument positions and constant receivers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "library/library_ext.hpp"
#include "library_test_support.hpp"
#include "value/numeric.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// Expected types are reported under their C++ names, which differ between standard libraries, so
// the two library types are demangled here, not spelled out. The argument's own type appears under
// its script name instead: a string passed where text would be expected shows up as tn::string.
std::string const text = demangled(typeid(std::string));
std::string const array = demangled(typeid(std::deque<any>));
std::string const number = "tn::numeric";
std::string const character = "tn::char";

struct row {
    // A reference, so building the table copies no namespace pointer. It also makes a row copyable
    // but not assignable.
    ext_ptr const& ns;
    char const* name;
    kind member_kind;
    // Counts the receiver as well: size takes 1 and append takes 2.
    std::size_t count;
    // The type name that the message for argument 1 must give. It belongs to the member, not to
    // the namespace: from_ascii sits among the character members but expects a number.
    std::string first_expected;
};

// Rows of one namespace must stand in the order its members are registered, because the test below
// derives each slot number from the position here. A new member therefore needs its row at the
// matching place, not at the end. The name strings above are copied into the rows during static
// initialization, which runs top to bottom in a file, so they have to be defined before this
// table.
std::vector<row> const rows = {
    {string_ext, "assign", kind::request_fold, 3, text},
    {string_ext, "append", kind::request_fold, 2, text},
    {string_ext, "insert", kind::request_fold, 3, text},
    {string_ext, "erase", kind::request_fold, 3, text},
    {string_ext, "replace", kind::request_fold, 4, text},
    {string_ext, "substr", kind::request_fold, 3, text},
    {string_ext, "find", kind::request_fold, 3, text},
    {string_ext, "rfind", kind::request_fold, 3, text},
    {string_ext, "cut", kind::request_fold, 2, text},
    {string_ext, "empty", kind::request_fold, 1, text},
    {string_ext, "clear", kind::request_fold, 1, text},
    {string_ext, "size", kind::property, 1, text},
    {string_ext, "tolower", kind::request_fold, 1, text},
    {string_ext, "to_lower", kind::request_fold, 1, text},
    {string_ext, "toupper", kind::request_fold, 1, text},
    {string_ext, "to_upper", kind::request_fold, 1, text},
    {string_ext, "to_number", kind::request_fold, 1, text},
    {string_ext, "split", kind::request_fold, 2, text},
    {string_ext, "trim", kind::request_fold, 1, text},
    {number_ext, "is_integer", kind::normal, 1, number},
    {number_ext, "is_float", kind::normal, 1, number},
    {number_ext, "ntoi", kind::normal, 1, number},
    {number_ext, "to_integer", kind::normal, 1, number},
    {number_ext, "ntof", kind::normal, 1, number},
    {number_ext, "to_float", kind::normal, 1, number},
    {char_ext, "isalnum", kind::request_fold, 1, character},
    {char_ext, "isalpha", kind::request_fold, 1, character},
    {char_ext, "islower", kind::request_fold, 1, character},
    {char_ext, "isupper", kind::request_fold, 1, character},
    {char_ext, "isdigit", kind::request_fold, 1, character},
    {char_ext, "iscntrl", kind::request_fold, 1, character},
    {char_ext, "isgraph", kind::request_fold, 1, character},
    {char_ext, "isspace", kind::request_fold, 1, character},
    {char_ext, "isblank", kind::request_fold, 1, character},
    {char_ext, "isprint", kind::request_fold, 1, character},
    {char_ext, "ispunct", kind::request_fold, 1, character},
    {char_ext, "tolower", kind::request_fold, 1, character},
    {char_ext, "toupper", kind::request_fold, 1, character},
    {char_ext, "to_ascii", kind::request_fold, 1, character},
    {char_ext, "from_ascii", kind::request_fold, 1, number},
    {math_ext, "abs", kind::request_fold, 1, number},
    {math_ext, "ln", kind::request_fold, 1, number},
    {math_ext, "log10", kind::request_fold, 1, number},
    {math_ext, "log", kind::request_fold, 2, number},
    {math_ext, "sin", kind::request_fold, 1, number},
    {math_ext, "cos", kind::request_fold, 1, number},
    {math_ext, "tan", kind::request_fold, 1, number},
    {math_ext, "asin", kind::request_fold, 1, number},
    {math_ext, "acos", kind::request_fold, 1, number},
    {math_ext, "atan", kind::request_fold, 1, number},
    {math_ext, "sqrt", kind::request_fold, 1, number},
    {math_ext, "root", kind::request_fold, 2, number},
    {math_ext, "pow", kind::request_fold, 2, number},
    {math_ext, "min", kind::request_fold, 2, number},
    {math_ext, "max", kind::request_fold, 2, number},
    {math_ext, "rand", kind::normal, 2, number},
    {math_ext, "randint", kind::normal, 2, number},
};

TEST(ScalarBindings, EveryRowInRegistrationOrder) {
    // Slots follow registration order; math's nested constants come first.
    for (ext_ptr const& ns : {string_ext, number_ext, char_ext, math_ext}) {
        // The names this namespace should hold, with the index as the slot: for the number
        // members, is_integer is 0 and to_float is 5.
        std::vector<std::string> expected;
        // This entry has no row, since it is no function; it moves abs to slot 1.
        if (ns == math_ext) expected.push_back("constants");
        for (row const& r : rows)
            if (r.ns == ns) expected.push_back(r.name);
        member(ns, expected.front());
        // With equal sizes and each listed name at its own slot, no unlisted member can hide in
        // the namespace. A mismatch ends the whole test, so the checks per row do not run either.
        ASSERT_EQ(ns->get_domain().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ns->get_domain().get_slot_id(expected[i]), i);
    }
    for (row const& r : rows) {
        SCOPED_TRACE(r.name);
        any const& function = member(r.ns, r.name);
        // Fatal, because the lines below read the value as a callable.
        ASSERT_EQ(function.type(), typeid(tn::callable));
        EXPECT_EQ(function.protect_level(), 1);
        tn::callable const& callable = function.const_val<tn::callable>();
        EXPECT_EQ(callable.kind(), r.member_kind);
        // target gives a null pointer when the wrapped function is of another type, so the check
        // for null has to come before the holder is read.
        tn_impl::tni const* native = callable.get_function().target<tn_impl::tni>();
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->get_holder().argument_count(), r.count);

        // One argument too many, all of them empty. An empty value is also a wrong type for the
        // first argument, so getting the count message shows that the count is checked before the
        // types. For substr, 4 arguments are passed and the message names 3 and 4.
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, std::vector<any>(r.count + 1)); }),
                  wrong_size(r.count, r.count + 1));
        // The right count this time, so the call gets past the count check and on to the types.
        std::vector<any> args(r.count);
        // Only the first argument is filled, with a string where a number is expected and with a
        // number otherwise. The rest stay empty and are often wrong too, yet the message must name
        // position 1. For pow the arguments are "1" and an empty value, and the report is a
        // tn::string at position 1 where tn::numeric is expected.
        args[0] = r.first_expected == number ? any(std::string("1")) : any(tn::numeric(1));
        EXPECT_EQ(error_text([&] { call(r.ns, r.name, args); }),
                  invalid_argument(1, r.first_expected, args[0].get_type_name()));
    }
}

// In each case but the last, the arguments before the reported position have the right type, so
// the message has to come from that position.
TEST(ScalarBindings, LaterPositions) {
    any const s = any(std::string("abc"));
    any const n = any(tn::numeric(1));
    any const c = any('x');
    // The same letter as the character above, but held as a string. The two are not
    // interchangeable: assign refuses this one at position 3, and find refuses the character at
    // position 2.
    any const t = any(std::string("x"));
    struct Case {
        ext_ptr const& ns;
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    // In each expected message the first name is what the member wants and the second is what it
    // was given. An empty value is reported as void, as the substr case shows.
    Case const cases[] = {
        {string_ext, "assign", {s, t, c}, invalid_argument(2, number, "tn::string")},
        {string_ext, "assign", {s, n, t}, invalid_argument(3, character, "tn::string")},
        {string_ext, "insert", {s, c, t}, invalid_argument(2, number, "tn::char")},
        {string_ext, "erase", {s, n, t}, invalid_argument(3, number, "tn::string")},
        {string_ext, "replace", {s, n, c, t}, invalid_argument(3, number, "tn::char")},
        {string_ext, "substr", {s, n, any()}, invalid_argument(3, number, "void")},
        {string_ext, "find", {s, c, n}, invalid_argument(2, text, "tn::char")},
        {string_ext, "rfind", {s, t, t}, invalid_argument(3, number, "tn::string")},
        {string_ext, "cut", {s, t}, invalid_argument(2, number, "tn::string")},
        {string_ext, "split", {s, t}, invalid_argument(2, array, "tn::string")},
        {math_ext, "pow", {n, t}, invalid_argument(2, number, "tn::string")},
        {math_ext, "randint", {n, c}, invalid_argument(2, number, "tn::char")},
        // a wrong type in both arguments is reported at the first
        {math_ext, "log", {t, t}, invalid_argument(1, number, "tn::string")},
    };
    // The loop variable hides the character value of the same name declared above.
    for (Case const& c : cases) EXPECT_EQ(error_text([&] { call(c.ns, c.name, c.args); }), c.error) << c.name;
}

// The text argument of append, insert and replace takes any value: a string
// its bytes, a character itself, anything else its printed form.
TEST(ScalarBindings, TextArgumentsOfAnyKind) {
    struct Case {
        any value;
        std::string appended;
    };
    // An empty value prints as Null, and a whole number has no decimal point: 1 gives "1" while
    // 2.5 gives "2.5".
    Case const cases[] = {
        {any(), "Null"},
        {any(std::string("de")), "de"},
        {any('z'), "z"},
        {any(tn::numeric(1)), "1"},
        {any(tn::numeric(2.5)), "2.5"},
        {any(true), "true"},
    };
    for (Case const& c : cases) {
        // Made anew for each case because append changes it. The argument list holds a copy of
        // this value, but copies share the held string, so the change can be seen here.
        any receiver = any(std::string("abc"));
        any const result = call(string_ext, "append", {receiver, c.value});
        EXPECT_EQ(receiver.const_val<std::string>(), "abc" + c.appended);
        // the result is a separate constant copy of the changed text
        EXPECT_EQ(result.const_val<std::string>(), "abc" + c.appended);
        // Equal text would also be found if the result shared the receiver's string, so the
        // proxies are compared to tell the two apart.
        EXPECT_NE(result.get_proxy(), receiver.get_proxy());
        any inserted = any(std::string("ab"));
        // Position 1 lies between the two letters, so inserting Null into "ab" gives "aNullb".
        call(string_ext, "insert", {inserted, any(tn::numeric(1)), c.value});
        EXPECT_EQ(inserted.const_val<std::string>(), "a" + c.appended + "b");
        any replaced = any(std::string("abc"));
        // One character from position 1 is replaced, which is the b of "abc"; with 2.5 the outcome
        // is "a2.5c".
        call(string_ext, "replace", {replaced, any(tn::numeric(1)), any(tn::numeric(1)), c.value});
        EXPECT_EQ(replaced.const_val<std::string>(), "a" + c.appended + "c");
    }
}

// A member that changes its receiver refuses a constant one before running,
// and leaves it unchanged; reading members accept it.
TEST(ScalarBindings, ConstantReceivers) {
    // Taken from the exception itself, so the test does not depend on the wording of the message.
    std::string const e000k = qel::error("E000K").what();
    auto constant_text = [] {
        any value = any(std::string("abc"));
        // The mark belongs to the shared value, not just to this variable: the copies placed in
        // the argument lists below are refused as well.
        value.constant();
        return value;
    };
    any const n = any(tn::numeric(1));
    struct Case {
        char const* name;
        std::vector<any> rest;
    };
    // The arguments have the right count, types and ranges for "abc", so being constant is the one
    // reason left for a call to fail.
    Case const writers[] = {
        {"assign", {n, any('x')}}, {"append", {any(std::string("d"))}}, {"insert", {n, any('x')}},
        {"erase", {n, n}},         {"replace", {n, n, any('x')}},       {"cut", {n}},
        {"clear", {}},
    };
    for (Case const& c : writers) {
        any receiver = constant_text();
        // The receiver goes first and the other arguments follow it, which is the order the bound
        // functions expect.
        std::vector<any> args{receiver};
        args.insert(args.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(error_text([&] { call(string_ext, c.name, args); }), e000k) << c.name;
        EXPECT_EQ(receiver.const_val<std::string>(), "abc") << c.name;
    }
    any const receiver = constant_text();
    EXPECT_EQ(call(string_ext, "size", {receiver}).const_val<tn::numeric>(), tn::numeric(3));
    // One character from position 1 of "abc".
    EXPECT_EQ(call(string_ext, "substr", {receiver, n, n}).const_val<std::string>(), "b");
    // The search starts at position 1, but the result 2 is counted from the start of the string.
    EXPECT_EQ(call(string_ext, "find", {receiver, any(std::string("c")), n}).const_val<tn::numeric>(),
              tn::numeric(2));
    // With no separators the text stays in one piece.
    EXPECT_EQ(call(string_ext, "split", {receiver, any(std::deque<any>{})}).const_val<std::deque<any>>().size(), 1u);

    // The number conversions work on their receiver, so they refuse a constant just as the string
    // writers do. Had ntoi or to_integer gone ahead, 2.5 would no longer be a float.
    for (char const* name : {"ntoi", "to_integer", "ntof", "to_float"}) {
        any number_value = any(tn::numeric(2.5));
        number_value.constant();
        EXPECT_EQ(error_text([&] { call(number_ext, name, {number_value}); }), e000k) << name;
        EXPECT_TRUE(number_value.const_val<tn::numeric>().is_float()) << name;
    }
}
}  // namespace
}  // namespace library_test
