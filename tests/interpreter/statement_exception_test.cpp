// try, catch and throw: only script exceptions are caught, in the try's own
// scope emptied of what the try body defined.
#include "statement_test_support.hpp"

namespace {
using namespace statement_test;

using ExceptionStatements = statement_fixture;

// Builds try and throw statements by hand, runs them through the fixture and checks which errors
// are caught and what state they leave behind. A script exception raised in the try body moves
// control to the catch body, which can see outer names and the catch name but not those the try
// body defined. Other runtime errors pass through with the position of the statement that raised
// them. Script exceptions that reach the top come back from run with a "lang: " prefix and no
// position.
TEST_F(ExceptionStatements, AScriptExceptionIsCaughtInTheEmptiedTryScope) {
    global("outer", any(tn::numeric(5)));
    global("after", any(tn::numeric(0)));
    global("message", any(tn::numeric(0)));
    global("seen_outer", any(tn::numeric(0)));
    std::size_t const depth = storage().main_stack().size();
    auto* attempt = new tn::statement_try(
        "e",
        {new tn::statement_var(tree("defined = 1"), false, context, at(2)), expression(3, "fail(\"boom\")"),
         expression(4, "after = 1")},
        {expression(6, "message = e"), expression(7, "seen_outer = outer"), expression(8, "defined")}, context,
        at(1));
    // The name the try body defined is gone in the catch body.
    EXPECT_EQ(run({attempt}), located(8, "Runtime Error: Use of undefined variable \"defined\"."));
    EXPECT_EQ(show("after"), "0");
    EXPECT_EQ(show("seen_outer"), "5");
    any const caught = value_of("message");
    // The check has to stop the test on failure, since the next line reads the value as a
    // lang_error.
    ASSERT_EQ(caught.type(), typeid(tn::lang_error));
    EXPECT_STREQ(caught.const_val<tn::lang_error>().what(), "boom");
    EXPECT_EQ(caught.protect_level(), 0);
    // The scope is closed again, the catch name with it.
    EXPECT_EQ(storage().main_stack().size(), depth);
    EXPECT_EQ(show("e"), "Runtime Error: Use of undefined variable \"e\".");
}

TEST_F(ExceptionStatements, OtherErrorsPassThroughLocatedAtTheirTryBodyStatement) {
    global("handled", any(tn::numeric(0)));
    auto* attempt = new tn::statement_try("e", {expression(2, "missing")}, {expression(4, "handled = 1")}, context,
                                          at(1));
    EXPECT_EQ(run({attempt}), located(2, "Runtime Error: Use of undefined variable \"missing\"."));
    EXPECT_EQ(show("handled"), "0");
}

TEST_F(ExceptionStatements, AnExceptionFromTheCatchBodyIsNotCaughtByTheSameTry) {
    auto* attempt = new tn::statement_try("e", {expression(2, "fail(\"first\")")}, {expression(4, "fail(\"second\")")},
                                          context, at(1));
    EXPECT_EQ(run({attempt}), "lang: second");
}

TEST_F(ExceptionStatements, AFlagSetInTheCatchBodyStopsIt) {
    global("after", any(tn::numeric(0)));
    auto* attempt = new tn::statement_try(
        "e", {expression(2, "fail(\"x\")")},
        {new tn::statement_break(context, at(4)), expression(5, "after = 1")}, context, at(1));
    EXPECT_EQ(run({attempt, expression(6, "after = 2")}), "no error");
    // No loop surrounds the try, so nothing has consumed the flag.
    EXPECT_TRUE(instance().break_flag);
    EXPECT_EQ(show("after"), "0");
}

TEST_F(ExceptionStatements, ThrowNeedsAnExceptionValue) {
    struct Case {
        char const* value;
        std::string error;
    };
    // Throwing a string is an ordinary runtime error located at the throw, while an exception
    // value leaves unchanged and unlocated.
    Case const cases[] = {
        {"error_of(\"bad\")", "lang: bad"},
        {"\"text\"", located(1, "Runtime Error: Throwing unsupported exception.")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(run({new tn::statement_throw(tree(c.value), context, at(1))}), c.error);
    }
    // A caught exception value is thrown again.
    auto* attempt = new tn::statement_try("e", {expression(2, "fail(\"again\")")},
                                          {new tn::statement_throw(tree("e"), context, at(4))}, context, at(1));
    EXPECT_EQ(run({attempt}), "lang: again");
}
}  // namespace
