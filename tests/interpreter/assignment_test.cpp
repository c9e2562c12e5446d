// Assignment "=" against link ":=", compound assignments, the refused raw
// swaps, structured binding and pointers.
#include <gtest/gtest.h>

#include "evaluator_support.hpp"

namespace {
using namespace evaluator_test;

char const* const refused_swap = "Orvanta Error:E000J";

// One case of an assignment table: the statement, what it gives (or
// raises), and a name with the value it must then show.
struct row {
    char const* statement;
    char const* outcome;
    char const* name;
    char const* value;
};

TEST_F(evaluator, AssignCopiesLinkShares) {
    define("a", "1");
    define("b", "2");
    define("c", "0");
    EXPECT_EQ(run({"a = b", "b = 3", "a"}), "int 2");
    EXPECT_EQ(run({"c := b", "b = 4", "c"}), "int 4");
    EXPECT_EQ(eval("c").get_proxy(), eval("b").get_proxy());
    // Assigning to one of two linked names is seen through the other.
    EXPECT_EQ(run({"c = 5", "b"}), "int 5");
    // A chain groups to the right.
    EXPECT_EQ(run({"a = c = 6", "a"}), "int 6");
    EXPECT_NE(eval("a").get_proxy(), eval("c").get_proxy());
    // An assignment yields the variable itself.
    EXPECT_EQ(eval("a = 7").get_proxy(), eval("a").get_proxy());
}

TEST_F(evaluator, AssignmentWithAnEmptySide) {
    define("a", "1");
    define_value("empty_value", any());
    // Nothing is stored; the result is the copy of the right side.
    EXPECT_EQ(show("a = empty_value"), "empty");
    EXPECT_EQ(show("a"), "int 1");
    EXPECT_EQ(show("empty_value = 2"), "int 2");
    EXPECT_EQ(show("empty_value"), "empty");
}

TEST_F(evaluator, RefusedSwaps) {
    define("a", "1");
    define("b", "2");
    define("t", "0");
    define("k", "0");
    EXPECT_EQ(show("1 = 2"), refused_swap);
    EXPECT_EQ(show("(a + b) = 1"), refused_swap);
    // A name linked to a fresh result shares a value that is still a
    // movable temporary.
    EXPECT_EQ(run({"t := a + b", "t = 1"}), refused_swap);
    EXPECT_EQ(show("t += 1"), refused_swap);
    EXPECT_EQ(show("t"), "int 3");
    // Linked to a literal, the name shares a constant.
    EXPECT_EQ(run({"k := 5", "k = 1"}), refused_swap);
    EXPECT_EQ(show("k"), "int 5");
    // A protected slot is relinked all the same.
    eval("a").protect();
    EXPECT_EQ(show("a = 3"), refused_swap);
    EXPECT_EQ(run({"a := 3", "a"}), "int 3");
}

TEST_F(evaluator, CompoundAssignment) {
    define("a", "10");
    define("s", "\"x\"");
    EXPECT_EQ(run({"a += 2", "a"}), "int 12");
    EXPECT_EQ(run({"a -= 0.5", "a"}), "float 11.5");
    EXPECT_EQ(run({"a *= 2", "a"}), "float 23");
    EXPECT_EQ(run({"a ^= 2", "a"}), "float 529");
    EXPECT_EQ(run({"a %= 10", "a"}), "float 9");
    EXPECT_EQ(run({"a /= 0", "a"}), "float inf");
    EXPECT_EQ(run({"s += 1", "s"}), "\"x1\"");
    // A failing operation stores nothing.
    EXPECT_EQ(show("s -= 1"), "Runtime Error: Unsupported operator operations(Sub).");
    EXPECT_EQ(show("s"), "\"x1\"");
    EXPECT_EQ(eval("s += \"y\"").get_proxy(), eval("s").get_proxy());
    EXPECT_EQ(run({"s += s", "s"}), "\"x1yx1y\"");
    EXPECT_EQ(run({"a = 2", "a *= a", "a"}), "int 4");
    // Names linked to the variable see the new value; copies keep theirs.
    define("linked", "0");
    define("copied", "0");
    EXPECT_EQ(run({"linked := a", "copied = a", "a += 1", "s += \"z\"", "linked"}), "int 5");
    EXPECT_EQ(show("copied"), "int 4");
    // A protected or constant variable refuses the change and keeps its value.
    define("p", "1");
    eval("p").protect();
    EXPECT_EQ(show("p += 1"), refused_swap);
    EXPECT_EQ(run({"p", "p"}), "int 1");
    define("ps", "\"q\"");
    eval("ps").constant();
    EXPECT_EQ(show("ps += \"r\""), refused_swap);
    EXPECT_EQ(show("ps"), "\"q\"");
}

// A compound assignment whose value nobody reads changes the variable the
// same way, and refuses the same operands.
TEST_F(evaluator, CompoundAssignmentAsAStatement) {
    define("a", "10");
    define("s", "\"x\"");
    define("p", "1");
    eval("p").protect();
    for (row const& r : std::initializer_list<row>{
             {"a += 2", "empty", "a", "int 12"},
             {"a *= 0.5", "empty", "a", "float 6"},
             {"a -= s", "Runtime Error: Unsupported operator operations(Sub).", "a", "float 6"},
             {"s += a", "empty", "s", "\"x6\""},
             {"s += s", "empty", "s", "\"x6x6\""},
             {"p += 1", refused_swap, "p", "int 1"},
             {"1 += a", refused_swap, "a", "float 6"},
         }) {
        EXPECT_EQ(show_unused(r.statement), r.outcome) << r.statement;
        EXPECT_EQ(show(r.name), r.value) << r.statement;
    }
}

// A number, boolean or character stored over one of these kinds in a name
// or an array element: every handle of the left value sees a copy, and a
// movable temporary on the right that a name still holds gives that name
// the old content, whether the statement's result is used or not.
TEST_F(evaluator, ScalarAssignmentKeepsSharing) {
    for (bool used : {true, false}) {
        define("arr", "{true, 1, 'c', \"s\"}");
        define("x", "10");
        define("y", "false");
        define("a", "1");
        define("e", "0");
        define("n", "0");
        define("t", "0");
        define("p", "7");
        eval("e := arr[0]");
        eval("n := x");
        eval("t := a + 4");
        eval("p := arr[1]");
        eval("p").protect();
        for (row const& r : std::initializer_list<row>{
                 {"arr[0] = false", "false", "e", "false"},
                 {"e = 3", "int 3", "arr", "{3, 1, c, s}"},
                 {"arr[0] = y", "false", "e", "false"},
                 {"y = true", "true", "e", "false"},
                 {"arr[0] = arr[2]", "'c'", "e", "'c'"},
                 {"x = 2.5", "float 2.5", "n", "float 2.5"},
                 {"x = arr[0]", "'c'", "n", "'c'"},
                 {"arr[-1] = 4", "int 4", "arr", "{c, 1, c, 4}"},
                 {"arr[3] = x", "'c'", "arr", "{c, 1, c, c}"},
                 {"x = a * 2", "int 2", "n", "int 2"},
                 {"y = t", "int 5", "t", "true"},
                 {"arr[1] = 0.5", refused_swap, "arr", "{c, 1, c, c}"},
                 {"arr[9 / 0] = 1", "Orvanta Error:E000M", "arr", "{c, 1, c, c}"},
             }) {
            bool const refused = std::string_view(r.outcome).find("Error") != std::string_view::npos;
            std::string const expected = used || refused ? r.outcome : "empty";
            EXPECT_EQ(used ? show(r.statement) : show_unused(r.statement), expected) << r.statement;
            EXPECT_EQ(show(r.name), r.value) << r.statement;
        }
        // A stored value is a copy: the source's later changes do not reach it.
        EXPECT_EQ(run({"a = 6", "arr[0] = a", "a = 8", "arr[0]"}), "int 6");
        EXPECT_EQ(run({"x = a", "a = 9", "x"}), "int 8");
    }
}

TEST_F(evaluator, LinkTargets) {
    define("b", "2");
    define("arr", "{1, 2}");
    EXPECT_EQ(run({"arr[0] := b", "b = 9", "arr"}), "{9, 2}");
    EXPECT_EQ(show("1 := 2"), "Runtime Error: Unexpected left operand in link assign expression.");
    EXPECT_EQ(show("(b + 1) := 2"), "Runtime Error: Unexpected left operand in link assign expression.");
    EXPECT_EQ(show("undefined_name := 2"), "Runtime Error: Use of undefined variable \"undefined_name\".");
    EXPECT_EQ(show("\"abc\"[0] := 'x'"), "Runtime Error: Access string object as lvalue.");
}

TEST_F(evaluator, StructuredBinding) {
    define("a", "0");
    define("b", "0");
    define("c", "0");
    EXPECT_EQ(run({"(a, b) = {1, 2}", "a"}), "int 1");
    EXPECT_EQ(show("b"), "int 2");
    EXPECT_EQ(run({"(a, (b, c)) = {3, {4, 5}}", "c"}), "int 5");
    // The array literal copies before anything is bound: a swap.
    EXPECT_EQ(run({"(a, b) = {b, a}", "a"}), "int 4");
    EXPECT_EQ(show("b"), "int 3");
    EXPECT_EQ(show("(a, b) = {1, 2, 3}"), "Runtime Error: Unmatched structured binding.");
    EXPECT_EQ(show("(a, b) = 5"), "Runtime Error: Only support structured binding with array.");
    EXPECT_EQ(show("(a, (b, c)) = {1, 2}"), "Runtime Error: Only support structured binding with array.");
    EXPECT_EQ(show("(a, (b, c)) = {1, {2}}"), "Runtime Error: Unmatched structured binding.");
    // A failure keeps the assignments made before it.
    EXPECT_EQ(run({"(a, 1) = {7, 8}"}), refused_swap);
    EXPECT_EQ(show("a"), "int 7");
    // The array bound is itself a target: it stops being an array half way.
    define("arr", "{1, 2}");
    EXPECT_EQ(show("(arr, b) = arr"), "Runtime Error: Unmatched structured binding.");
    EXPECT_EQ(show("arr"), "int 1");
}

TEST_F(evaluator, Pointers) {
    define("x", "1");
    define("p", "null");
    EXPECT_EQ(run({"p = &x", "*p = 5", "x"}), "int 5");
    EXPECT_EQ(show("*p"), "int 5");
    EXPECT_EQ(eval("*p").get_proxy(), eval("x").get_proxy());
    EXPECT_EQ(show("&x == &x"), "true");
    EXPECT_EQ(show("&x == null"), "false");
    EXPECT_EQ(show("*null"), "Runtime Error: Escape from null pointer.");
    EXPECT_EQ(show("*1"), "Runtime Error: Unsupported operator operations(Escape).");
    EXPECT_EQ(show("1->size"), "Runtime Error: Unsupported operator operations(Arraw).");
    EXPECT_EQ(show("null->size"), "Runtime Error: Type doesn't have extension field.");
    define_value("m", any::make<hash_map_type>());
    EXPECT_EQ(run({"m[\"k\"] = 3", "(&m)->k"}), "int 3");
}
}  // namespace
