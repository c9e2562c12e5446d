// The built-in global functions, called through their bindings.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "binding/builtins.hpp"
#include "binding/check_args.hpp"
#include "binding_test_support.hpp"
#include "value/value.hpp"

namespace binding_test {
namespace {
using kind = tn::callable::types;
using tn::numeric;

// Looks up the built-in functions in a table built from make_builtin_functions and calls them
// through the callable interface with an argument vector, then compares the returned values or the
// error text. googletest constructs the fixture anew for each TEST_F, so every such test starts
// from freshly made callables. Calls go through call_builtin, and expected messages are built with
// runtime_text or code_text, so they carry the same wording the exception classes add. The last
// test needs no table and drives the check_args template directly.
class Builtins : public ::testing::Test {
protected:
    Builtins() {
        for (auto& f : tn_impl::make_builtin_functions()) {
            names.push_back(f.name);
            functions.emplace(f.name, f.value);
        }
    }
    // Takes the vector by reference so that a test can still inspect it after the call; at()
    // throws for a name that was not registered.
    any call_builtin(char const* name, std::vector<any>& args) { return call(functions.at(name), args); }
    // Chosen for braced argument lists, which cannot bind to a non-const lvalue reference.
    any call_builtin(char const* name, std::vector<any>&& args) { return call(functions.at(name), args); }

    // Keeps registration order and any duplicate, both of which the map below would lose.
    std::vector<std::string> names;
    std::map<std::string, any> functions;
};

// Wraps a C++ type as the tn::type_id value that is_a expects.
any type_identity(std::type_info const& type) { return any(tn::type_id(std::type_index(type))); }

TEST_F(Builtins, RegisteredAsProtectedCallablesOfTheirKinds) {
    // Comparing whole vectors pins the order and the count, so adding or reordering a built-in
    // means updating this list and the kinds table below.
    EXPECT_EQ(names, (std::vector<std::string>{"range", "to_integer", "to_string", "type", "clone", "move", "swap",
                                               "is_a"}));
    std::map<std::string, kind> const kinds{{"range", kind::request_fold}, {"to_integer", kind::request_fold},
                                            {"to_string", kind::request_fold}, {"type", kind::request_fold},
                                            {"clone", kind::normal},           {"move", kind::normal},
                                            {"swap", kind::request_fold},      {"is_a", kind::request_fold}};
    for (auto const& [name, value] : functions) {
        EXPECT_EQ(value.protect_level(), 1) << name;
        EXPECT_EQ(value.const_val<tn::callable>().kind(), kinds.at(name)) << name;
    }
}

TEST_F(Builtins, ArgumentErrors) {
    struct Case {
        char const* name;
        std::vector<any> args;
        std::string error;
    };
    // Builds the message for a fixed argument count; wrong_size(1, 2) ends in "Expected 1,
    // provided 2".
    auto wrong_size = [](int expected, int provided) {
        return runtime_text("Wrong size of the arguments. Expected " + std::to_string(expected) + ", provided " +
                            std::to_string(provided));
    };
    any const n(numeric(1));
    std::vector<Case> cases;
    // Each of these takes exactly one argument, so it is tried with one too few and one too many.
    for (char const* name : {"to_string", "type", "clone", "move", "to_integer"}) {
        cases.push_back({name, {}, wrong_size(1, 0)});
        cases.push_back({name, {n, n}, wrong_size(1, 2)});
    }
    cases.push_back({"swap", {n}, wrong_size(2, 1)});
    cases.push_back({"is_a", {n}, wrong_size(2, 1)});
    // Only the first argument is wrong here, and the position in the message counts from 1.
    cases.push_back({"is_a", {n, type_identity(typeid(int))},
                     runtime_text("Invalid Argument. At 1. Expected tn::type_id, provided tn::numeric")});
    // An empty any is reported under the type name "void".
    cases.push_back({"is_a", {type_identity(typeid(int)), any()},
                     runtime_text("Invalid Argument. At 2. Expected tn::type_id, provided void")});
    // The digit serves both as the count and as the end of the message: "4" gives 4 copies of n
    // and "provided 4". Zero and four lie just outside the accepted one to three.
    for (char const* count : {"0", "4"}) {
        std::vector<any> args(count[0] - '0', n);
        cases.push_back({"range", args,
                         runtime_text(std::string("Wrong size of the arguments. Expected 1, 2 or 3, provided ") +
                                      count)});
    }
    // The next three rows put the bad value at positions 1, 2 and 3 in turn, one for each accepted
    // argument count.
    cases.push_back({"range", {any("x")}, runtime_text("Invalid Argument. At 1. Expected tn::numeric, provided tn::string")});
    cases.push_back({"range", {n, any("x")}, runtime_text("Invalid Argument. At 2. Expected tn::numeric, provided tn::string")});
    cases.push_back({"range", {n, n, any()}, runtime_text("Invalid Argument. At 3. Expected tn::numeric, provided void")});
    // A call that does not throw yields "no error", which matches none of the expected texts, so a
    // missing check fails the row.
    for (Case& c : cases) {
        EXPECT_EQ(error_text([&] { call_builtin(c.name, c.args); }), c.error) << c.name << " " << c.args.size();
    }
}

TEST_F(Builtins, TextTypeAndInteger) {
    struct Case {
        any value;
        std::string text;
        std::string type;
        numeric integer;
    };
    // Conversion to an integer drops the fraction toward zero (-3.7 gives -3), parses text ("12"
    // gives 12), takes a character's code ('A' gives 65) and turns an empty value into 0.
    Case cases[] = {
        {any(numeric(5)), "5", "tn::numeric", numeric(5)},
        {any(numeric(-3.7)), "-3.7", "tn::numeric", numeric(-3)},
        {any("12"), "12", "tn::string", numeric(12)},
        {any('A'), "A", "tn::char", numeric(65)},
        {any(), "Null", "void", numeric(0)},
    };
    for (Case& c : cases) {
        EXPECT_EQ(call_builtin("to_string", {c.value}).const_val<std::string>(), c.text);
        EXPECT_EQ(call_builtin("type", {c.value}).const_val<std::string>(), c.type);
        any integer = call_builtin("to_integer", {c.value});
        // Checks the stored form separately from the value, which the next line compares.
        EXPECT_TRUE(integer.const_val<numeric>().is_integer()) << c.text;
        EXPECT_EQ(integer.const_val<numeric>(), c.integer) << c.text;
    }
    // Infinity has no integer form, so the conversion must throw instead of returning a number.
    EXPECT_EQ(error_text([&] { call_builtin("to_integer", {any(numeric(std::numeric_limits<double>::infinity()))}); }),
              code_text("E000M"));
}

TEST_F(Builtins, CloneAndMove) {
    // The source is protected, yet the clone taken from it must be writable for the append below
    // to work.
    any original = any::make_protect<std::string>("text");
    any copy = call_builtin("clone", {original});
    // Different proxies mean separate storage, which is why the append leaves the original at
    // "text".
    EXPECT_NE(copy.get_proxy(), original.get_proxy());
    copy.val<std::string>() += "!";
    EXPECT_EQ(original.const_val<std::string>(), "text");

    // A movable temporary is taken over, its mark cleared.
    any temporary = tn::rvalue(any("temp"));
    // The argument vector holds a copy of the any that shares its proxy, so the cleared mark shows
    // through the caller's variable too.
    EXPECT_EQ(call_builtin("clone", {temporary}).get_proxy(), temporary.get_proxy());
    EXPECT_FALSE(temporary.is_rvalue());

    // Unlike clone, move returns the same proxy and only sets the movable mark on it, even for a
    // protected value.
    any moved = call_builtin("move", {original});
    EXPECT_EQ(moved.get_proxy(), original.get_proxy());
    EXPECT_TRUE(original.is_rvalue());

    EXPECT_FALSE(call_builtin("clone", {any()}).usable());
}

TEST_F(Builtins, SwapExchangesTheCallersValues) {
    any a(numeric(1));
    any b("two");
    // The copies in the vector share their proxies with a and b, so exchanging contents through
    // the vector is visible in both variables, even though their types differ.
    std::vector<any> args{a, b};
    call_builtin("swap", args);
    EXPECT_EQ(a.const_val<std::string>(), "two");
    EXPECT_EQ(b.const_val<numeric>(), numeric(1));

    // One protected operand is enough to refuse the swap.
    std::vector<any> refused{any::make_protect<numeric>(1), any("x")};
    EXPECT_EQ(error_text([&] { call_builtin("swap", refused); }), code_text("E000J"));
}

TEST_F(Builtins, IsA) {
    any number = type_identity(typeid(numeric));
    EXPECT_TRUE(call_builtin("is_a", {number, type_identity(typeid(numeric))}).const_val<bool>());
    EXPECT_FALSE(call_builtin("is_a", {number, type_identity(typeid(std::string))}).const_val<bool>());
}

TEST_F(Builtins, Range) {
    struct Case {
        std::vector<any> args;
        numeric begin, end, step;
    };
    // One argument is the end, with begin 0 and step 1 filled in: range(5) gives 0, 5, 1. Two
    // arguments set begin and end, and the third replaces the step.
    Case cases[] = {
        {{any(numeric(5))}, numeric(0), numeric(5), numeric(1)},
        {{any(numeric(1)), any(numeric(4))}, numeric(1), numeric(4), numeric(1)},
        {{any(numeric(1)), any(numeric(4)), any(numeric(0.5))}, numeric(1), numeric(4), numeric(0.5)},
    };
    for (Case& c : cases) {
        any range = call_builtin("range", c.args);
        EXPECT_TRUE(range.is_constant());
        tn::range_type const& r = range.const_val<tn::range_type>();
        EXPECT_EQ(r.begin, c.begin);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.step, c.step);
        // Holds for the default begin and also in the last row, where the step is the fraction
        // 0.5.
        EXPECT_TRUE(r.begin.is_integer());
    }
}

TEST(CheckArgs, CountThenEachType) {
    using tn_impl::check_args;
    any const n(numeric(1));
    EXPECT_EQ(error_text([&] { check_args<numeric, numeric>({n, n, n}); }),
              runtime_text("Wrong size of the arguments. Expected 2, provided 3"));
    // Both arguments are wrong, but only position 1 is named, since checking stops at the first
    // mismatch.
    EXPECT_EQ(error_text([&] { check_args<numeric, numeric>({any("x"), any("y")}); }),
              runtime_text("Invalid Argument. At 1. Expected tn::numeric, provided tn::string"));
    EXPECT_EQ(error_text([&] { check_args<numeric, numeric>({n, any()}); }),
              runtime_text("Invalid Argument. At 2. Expected tn::numeric, provided void"));
    EXPECT_EQ(error_text([&] { check_args<numeric, numeric>({n, n}); }), "no error");
}
}  // namespace
}  // namespace binding_test
