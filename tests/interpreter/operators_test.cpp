// Arithmetic, string concatenation, comparison, equality, logical operators,
// increments and negation, as expression -> result tables.
#include <gtest/gtest.h>

#include "evaluator_support.hpp"

namespace {
using namespace evaluator_test;

// Evaluates script expressions and compares the rendered type and value, or the error text, with
// what each table row expects. Every table goes through check, which evaluates its rows in order
// against one fixture, so names defined at the start of a test keep the changes that earlier rows
// made to them. Conditions and increments whose result is dropped have routes of their own,
// show_condition and show_unused, and these must agree with ordinary evaluation on values and on
// errors. Where text can't tell a shared value from a new one, the tests compare proxies instead.
std::string unsupported(char const* operation) {
    return std::string("Runtime Error: Unsupported operator operations(") + operation + ").";
}

class operators : public evaluator {
protected:
    // EXPECT_EQ doesn't stop at a mismatch, so later rows still run, and the streamed expression
    // names the row that failed.
    void check(std::vector<case_row> const& rows) {
        for (case_row const& row : rows) EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    }
};

TEST_F(operators, Arithmetic) {
    // Division stays an int only when it is exact, as in 6 / 3, while % and ^ give a float even
    // for whole operands, as in 7 % 2.
    check({
        {"1 + 2", "int 3"},
        {"7 - 10", "int -3"},
        {"6 * 7", "int 42"},
        {"1 + 2.5", "float 3.5"},
        {"2.5 * 2", "float 5"},
        {"6 / 3", "int 2"},
        {"7 / 2", "float 3.5"},
        {"-7 / 2", "float -3.5"},
        {"7 % 2", "float 1"},
        {"7.5 % 2", "float 1.5"},
        {"2 ^ 3", "float 8"},
        {"2 ^ (-1)", "float 0.5"},
        {"1 + 2 * 3", "int 7"},
        // Integers wrap; they never trap.
        {"9223372036854775807 + 1", "int -9223372036854775808"},
        {"(-9223372036854775807 - 1) - 1", "int 9223372036854775807"},
        // A zero divisor follows the floating rule.
        {"1 / 0", "float inf"},
        {"-1 / 0", "float -inf"},
        {"1 / \"a\"", unsupported("Div")},
        {"true * 2", unsupported("Mul")},
        {"1 % null", unsupported("Mod")},
        {"\"a\" ^ 2", unsupported("Pow")},
        {"\"a\" - 1", unsupported("Sub")},
    });
    // The exact quotient is 9223372036854775808, one more than the largest signed 64-bit integer,
    // so it has to come back as a float instead of wrapping.
    any const quotient = eval("(-9223372036854775807 - 1) / (-1)");
    EXPECT_EQ(quotient.const_val<numeric>(), numeric(9223372036854775808.0L));
    EXPECT_TRUE(quotient.const_val<numeric>().is_float());
    any const nan = eval("0 / 0");
    // NaN is unequal to itself, so comparing the result with itself is the way to recognise it.
    EXPECT_NE(nan.const_val<numeric>(), nan.const_val<numeric>());
}

TEST_F(operators, StringConcatenation) {
    // An empty value is not the script's null: "x" + null gives "xnull", but adding the empty
    // value is refused on either side.
    define_value("empty_value", any());
    // Only a string on the left concatenates, so "n=" + 1 works and 1 + "x" is an unsupported Add.
    check({
        {"\"ab\" + \"cd\"", "\"abcd\""},
        {"\"n=\" + 1", "\"n=1\""},
        {"\"x\" + 2.5", "\"x2.5\""},
        {"\"x\" + null", "\"xnull\""},
        {"\"x\" + true", "\"xtrue\""},
        {"\"x\" + 'c'", "\"xc\""},
        {"1 + \"x\"", unsupported("Add")},
        {"\"x\" + empty_value", unsupported("Add")},
        {"empty_value + 1", unsupported("Add")},
    });
}

TEST_F(operators, Comparison) {
    check({
        {"1 < 2.5", "true"},
        {"2 >= 2.0", "true"},
        {"3 <= 2", "false"},
        {"-1 > -2", "true"},
        {"\"ab\" < \"abc\"", "true"},
        {"\"abc\" > \"ab\"", "true"},
        {"\"B\" < \"a\"", "true"},
        // Bytes compare unsigned: the lead byte of a UTF-8 letter is above 'z'.
        {"\"\xc3\xa9\" > \"z\"", "true"},
        {"\"a\" <= \"a\"", "true"},
        {"1 < \"a\"", unsupported("Und")},
        {"\"a\" > 1", unsupported("Abo")},
        {"null <= 1", unsupported("Ueq")},
        {"true >= false", unsupported("Aeq")},
    });
}

TEST_F(operators, Equality) {
    define_value("empty_value", any());
    // Operands of different types compare unequal instead of raising an error, and arrays compare
    // element by element in order, with 2 equal to 2.0.
    check({
        {"1 == 1.0", "true"},
        {"1 != 1.0", "false"},
        {"\"1\" == 1", "false"},
        {"\"1\" != 1", "true"},
        {"'a' == \"a\"", "false"},
        {"null == null", "true"},
        {"empty_value == empty_value", "true"},
        {"empty_value == null", "false"},
        {"empty_value != null", "true"},
        {"{1, 2} == {1, 2.0}", "true"},
        {"{1, 2} == {2, 1}", "false"},
    });
}

TEST_F(operators, LogicalOperatorsShortCircuit) {
    int calls = 0;
    // The counter is the only trace of whether the right operand was evaluated, since touch
    // returns true each time.
    define_value("touch", native([&calls](std::vector<any>&) {
               ++calls;
               return any(true);
           }));
    check({
        {"false && touch()", "false"},
        {"true || touch()", "true"},
        {"false and touch()", "false"},
    });
    EXPECT_EQ(calls, 0);
    check({
        {"true && touch()", "true"},
        {"false || touch()", "true"},
        {"true && false", "false"},
        {"!true", "false"},
        {"not false", "true"},
    });
    // Only the first two rows of the second table reach touch, once each; evaluating an operand
    // twice would push the count above 2.
    EXPECT_EQ(calls, 2);
    // An operand that is evaluated has to be a boolean on either side, and ! reports a different
    // error from && and || for the same mistake.
    check({
        {"1 && true", "Orvanta Error:E0006"},
        {"true && 1", "Orvanta Error:E0006"},
        {"false || null", "Orvanta Error:E0006"},
        {"!1", unsupported("Not")},
    });
}

TEST_F(operators, IncrementAndDecrement) {
    define("x", "5");
    define("f", "1.5");
    define("big", "9223372036854775807");
    // The rows form one sequence: x goes 5, 6, 7, 6, 5. The postfix forms show the value before
    // the change and the prefix forms the value after it, so reordering rows breaks the
    // expectations.
    check({
        {"x++", "int 5"},
        {"x", "int 6"},
        {"++x", "int 7"},
        {"x--", "int 7"},
        {"--x", "int 5"},
        {"x", "int 5"},
        {"f++", "float 1.5"},
        {"f", "float 2.5"},
        {"++big", "int -9223372036854775808"},
        {"++1", "Orvanta Error:E000K"},
        {"--\"a\"", "Orvanta Error:E0006"},
        {"x ++ x", unsupported("Inc")},
        {"x -- x", unsupported("Dec")},
    });
    // The result is a new value, never the variable itself.
    any const variable = eval("x");
    EXPECT_NE(eval("x++").get_proxy(), variable.get_proxy());
    EXPECT_NE(eval("++x").get_proxy(), variable.get_proxy());
    // A protected number may be changed.
    define("p", "1");
    // The level is raised on the variable's own value, and the increment must still take p from 1
    // to 2.
    eval("p").protect();
    EXPECT_EQ(run({"++p", "p"}), "int 2");
}

TEST_F(operators, ArithmeticLeavesItsOperandsAlone) {
    define("x", "5");
    // A value some native code keeps, handed out as a temporary.
    any const kept = tn::rvalue(any(numeric(7)));
    // The native function hands out the same kept value at each call, so an operator that reused
    // its operand's storage for the result would change kept as well.
    define_value("kept", native([&kept](std::vector<any>&) { return kept; }));
    // For example, (x + 1) * (x + 2) - x is 6 * 7 - 5 = 37, and the last row confirms that x is
    // still 5.
    check({
        {"x * 2 + 1", "int 11"},
        {"(x + 1) * (x + 2) - x", "int 37"},
        {"1 - (x - 1)", "int -3"},
        {"(x * 2) / 4", "float 2.5"},
        {"kept() + 1", "int 8"},
        {"1 + kept()", "int 8"},
        {"x", "int 5"},
    });
    EXPECT_EQ(describe(kept), "int 7");
    // A result is a new temporary every time.
    any const first = eval("x + 1");
    EXPECT_TRUE(first.is_rvalue());
    // first is still alive here, so a different proxy means different storage and not a freed slot
    // used again.
    EXPECT_NE(eval("x + 1").get_proxy(), first.get_proxy());
    EXPECT_EQ(describe(first), "int 6");
}

// Conditions of statements, and the operands of the logical operators, are
// read without a boolean value; they give what the expression's value would.
TEST_F(operators, ConditionsReadAsTheirValues) {
    define("x", "5");
    define("s", "\"b\"");
    std::vector<case_row> const rows = {
        {"x < 6", "true"},
        {"x > 6", "false"},
        {"x <= 5", "true"},
        {"x >= 5.5", "false"},
        {"s < \"c\"", "true"},
        {"x == 5.0", "true"},
        {"s != \"b\"", "false"},
        {"x < 6 && s > \"a\"", "true"},
        {"x > 6 || !(x == 5)", "false"},
        {"not (x < 6)", "false"},
        {"(x > 1) == true", "true"},
        {"x < 6 ? true : x", "true"},
        {"s < 1", unsupported("Und")},
        {"x && true", "Orvanta Error:E0006"},
        {"false || x", "Orvanta Error:E0006"},
        {"!x", unsupported("Not")},
        {"x ? true : false", unsupported("Choice")},
    };
    // Both routes are held to the same text. No row changes x or s, so evaluating each expression
    // twice is harmless.
    for (case_row const& row : rows) {
        EXPECT_EQ(show_condition(row.expression), row.expected) << row.expression;
        EXPECT_EQ(show(row.expression), row.expected) << row.expression;
    }
    // A value that is not a boolean.
    EXPECT_EQ(show_condition("x"), "Orvanta Error:E0006");
    // A computed string is refused like a plain variable is.
    EXPECT_EQ(show_condition("s + \"\""), "Orvanta Error:E0006");
}

TEST_F(operators, IncrementAsAStatement) {
    define("x", "5");
    define("p", "1");
    eval("p").protect();
    EXPECT_EQ(run({"x++", "++x", "x--", "x"}), "int 6");
    // x starts at 6 after the run above and goes 7, 8, 7, 6, 5, while p goes from 1 to 2. Each
    // form yields an empty value because its result is not wanted.
    for (std::string_view statement : {"x++", "++x", "x--", "--x", "--x", "p++"}) EXPECT_EQ(show_unused(statement), "empty");
    EXPECT_EQ(show("x"), "int 5");
    EXPECT_EQ(show("p"), "int 2");
    // Dropping the result must not drop the errors.
    EXPECT_EQ(show_unused("++1"), "Orvanta Error:E000K");
    EXPECT_EQ(show_unused("--\"a\""), "Orvanta Error:E0006");
    EXPECT_EQ(show_unused("x ++ x"), unsupported("Inc"));
}

TEST_F(operators, Negation) {
    define("x", "5");
    // Negating the smallest integer wraps back to itself, and -x - 1 is (-5) - 1 = -6 because the
    // sign binds tighter than the subtraction.
    check({
        {"-x", "int -5"},
        {"-2.5", "float -2.5"},
        {"-x - 1", "int -6"},
        {"-(-9223372036854775807 - 1)", "int -9223372036854775808"},
        {"-\"a\"", unsupported("Minus")},
    });
}
}  // namespace
