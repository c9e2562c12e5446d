// What each statement kind does when it runs, and the program dump lines of
// every kind.
#include "statement_test_support.hpp"

namespace {
using namespace statement_test;

using StatementKinds = statement_fixture;

// Constructs each kind of statement directly, runs it through the fixture and checks its effects:
// names bound, scopes closed, flags set, and errors located at the right line. The line number
// passed to at when a statement is made is what reappears in located error texts, so the two have
// to match. Break and return only set a flag on the interpreter, and the statement lists around
// them stop when they see it. The last test dumps the kinds without running them and compares the
// text exactly.
TEST_F(StatementKinds, ExpressionLinesEchoTheirValueInTheLineInterpreter) {
    global("nothing", any());
    struct Case {
        char const* source;
        char const* echoed;
    };
    // Strings are echoed without their quotes, and an empty value is written as Null.
    Case const cases[] = {{"1 + 2", "Result: 3\n"}, {"nothing", "Result: Null\n"}, {"\"text\"", "Result: text\n"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.source);
        // Captures can't be nested, so each one is ended by GetCapturedStdout before the next
        // begins.
        testing::internal::CaptureStdout();
        expression(1, c.source)->repl_run_impl();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.echoed);
    }
    // run_impl evaluates and prints nothing.
    global("n", any(tn::numeric(1)));
    testing::internal::CaptureStdout();
    expression(1, "n = 5")->run_impl();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(show("n"), "5");
}

TEST_F(StatementKinds, ImportBindsItsPairsReplacingExistingNames) {
    // pkg starts as a number, so finding a namespace there afterwards proves that import replaces
    // a name where a var line would clash.
    global("pkg", any(tn::numeric(1)));
    any const space = tn::make_namespace(std::make_shared<tn::name_space>());
    auto* import = new tn::statement_import({{"pkg", space}, {"other", space}}, context, at(1));
    EXPECT_EQ(run({import}), "no error");
    EXPECT_EQ(value_of("pkg").type(), typeid(std::shared_ptr<tn::name_space>));
    // The address is that of the original value's content, so the imported name shares it and is
    // no copy.
    EXPECT_EQ(&value_of("other").const_val<std::shared_ptr<tn::name_space>>(),
              &space.const_val<std::shared_ptr<tn::name_space>>());
}

TEST_F(StatementKinds, VarLinkAndConstantStatementsDefine) {
    global("source", any::make<tn_impl::array_type>(tn_impl::array_type{any(tn::numeric(1))}));
    auto* copied = new tn::statement_var(tree("copied = source"), false, context, at(1));
    auto* linked = new tn::statement_var(tree("linked = source"), true, context, at(2));
    auto* fixed = new tn::statement_constant(tree("fixed = 6 * 7"), context, at(3));
    EXPECT_EQ(run({copied, linked, fixed, expression(4, "source[0] = 9")}), "no error");
    EXPECT_EQ(describe(tn::eval(context, "copied[0]")), "1");
    EXPECT_EQ(describe(tn::eval(context, "linked[0]")), "9");
    EXPECT_EQ(show("fixed"), "42");
    // Running a var line again in the same scope clashes; a constant replaces.
    EXPECT_EQ(run({copied}), located(1, "Runtime Error: Target domain exist variable \"copied\"."));
    // The statement objects can be run again. The constant rebinds fixed in the same scope without
    // an error.
    EXPECT_EQ(run({fixed}), "no error");
    // A var and a constant report the same type number, so callers can't tell them apart by
    // get_type.
    EXPECT_EQ(copied->get_type(), 7);
    EXPECT_EQ(fixed->get_type(), 7);
}

TEST_F(StatementKinds, UsingBindsTheNamesOfANamespace) {
    auto space = std::make_shared<tn::name_space>();
    space->get_domain().add_var("inner", any(tn::numeric(3)));
    global("ns", tn::make_namespace(space));
    // The first argument is the override switch: false refuses a name that is already bound, true
    // replaces it.
    EXPECT_EQ(run({new tn::statement_involve(false, tree("ns"), context, at(1))}), "no error");
    EXPECT_EQ(show("inner"), "3");
    // Binding again clashes unless the statement overrides.
    EXPECT_EQ(run({new tn::statement_involve(false, tree("ns"), context, at(2))}),
              located(2, "Runtime Error: Target domain exist variable \"inner\"."));
    EXPECT_EQ(run({new tn::statement_involve(true, tree("ns"), context, at(3))}), "no error");
}

TEST_F(StatementKinds, BlocksAndNamespacesKeepTheirNamesInside) {
    auto* block = new tn::statement_block({new tn::statement_var(tree("inner_name = 1"), false, context, at(2))}, context,
                                          at(1));
    EXPECT_EQ(run({block}), "no error");
    // The block's scope was closed when it ended, and its variable went with it.
    EXPECT_EQ(show("inner_name"), "Runtime Error: Use of undefined variable \"inner_name\".");

    // ns already holds a number, which the namespace statement replaces.
    global("ns", any(tn::numeric(0)));
    auto* member = new tn::statement_var(tree("member = 4"), false, context, at(4));
    auto* space = new tn::statement_namespace(new tn::token_id("ns"), {member}, context, at(3));
    EXPECT_EQ(run({space}), "no error");
    EXPECT_EQ(show("member"), "Runtime Error: Use of undefined variable \"member\".");
    any const value = value_of("ns");
    ASSERT_EQ(value.type(), typeid(std::shared_ptr<tn::name_space>));
    // The binding carries one level of protection, unlike the plain number that was there before.
    EXPECT_EQ(value.protect_level(), 1);
    EXPECT_EQ(describe(tn::eval(context, "ns.member")), "4");

    // The name must be an identifier token. The constructor checks this, so the error appears
    // before there is a statement to run, and it has no position.
    EXPECT_EQ(thrown_text([&] { new tn::statement_namespace(new tn::token_value(any()), {}, context, at(1)); }),
              "Compile Error: Wrong grammar for namespace statement, expect <id>.");
}

TEST_F(StatementKinds, IfRunsOneBodyInAScopeOfItsOwn) {
    global("seen", any(tn::numeric(0)));
    // Both bodies define here, so the lookup after each run shows that the branch's own scope was
    // closed. The value written to seen tells which body ran.
    auto body = [&](char const* value) {
        return statement_list{new tn::statement_var(tree("here = 1"), false, context, at(3)),
                              expression(4, std::string("seen = ") + value)};
    };
    struct Case {
        char const* condition;
        bool with_else;
        char const* seen;
    };
    Case const cases[] = {{"true", false, "1"}, {"false", false, "0"}, {"true", true, "1"}, {"false", true, "2"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.condition) + (c.with_else ? " with else" : ""));
        // Reset for every row; otherwise the row with a false condition and no else would still
        // see the 1 from the row before.
        global("seen", any(tn::numeric(0)));
        // The two branches make different statement types, so one is cast to the base class to
        // give the conditional expression a common type.
        tn::statement_base* branch =
            c.with_else ? static_cast<statement_base*>(
                              new tn::statement_ifelse(tree(c.condition), body("1"), body("2"), context, at(2)))
                        : new tn::statement_if(tree(c.condition), body("1"), context, at(2));
        // Both forms of if share one type number.
        EXPECT_EQ(branch->get_type(), 10);
        EXPECT_EQ(run({branch}), "no error");
        EXPECT_EQ(show("seen"), c.seen);
        EXPECT_EQ(show("here"), "Runtime Error: Use of undefined variable \"here\".");
    }
    // A condition that is not a boolean fails at the if.
    EXPECT_EQ(run({new tn::statement_if(tree("1"), {}, context, at(5))}), located(5, "Orvanta Error:E0006"));
}

// Supplies a ready-made switch whose cases leave a mark in the global seen, so a test can tell
// from one variable which block ran. The tests have to set seen before running it.
class SwitchStatement : public statement_fixture {
protected:
    // A switch over `condition` with cases 1 and "s" (and a default when
    // asked) that store their names in "seen".
    tn::statement_base* make(char const* condition, bool with_default) {
        // The table is keyed by values of any type, so a number and a string can be labels of the
        // same switch.
        tn::statement_switch::case_table cases;
        cases.emplace(any(tn::numeric(1)), block("seen = \"one\""));
        cases.emplace(any(std::string("s")), block("seen = \"s\""));
        // A null default block stands for a switch without a default; the switch then does nothing
        // when no case matches.
        return new tn::statement_switch(tree(condition), with_default ? block("seen = \"default\"") : nullptr,
                                        std::move(cases), context, at(1));
    }
    tn::statement_block* block(char const* source) {
        return new tn::statement_block({expression(2, source)}, context, at(2));
    }
};

TEST_F(SwitchStatement, RunsTheMatchingCaseOrTheDefault) {
    struct Case {
        char const* condition;
        bool with_default;
        char const* seen;
    };
    // For the condition 2 without a default, seen keeps the "none" it was given before the run.
    Case const cases[] = {
        {"1", false, "\"one\""}, {"1", true, "\"one\""}, {"\"s\"", true, "\"s\""},
        {"2", false, "\"none\""}, {"2", true, "\"default\""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.condition);
        global("seen", any(std::string("none")));
        EXPECT_EQ(run({make(c.condition, c.with_default)}), "no error");
        EXPECT_EQ(show("seen"), c.seen);
    }
    // A value that cannot be hashed fails at the switch.
    global("f", native([](std::vector<any>&) { return any(); }));
    EXPECT_EQ(run({make("f", true)}), located(1, "Orvanta Error:E000F"));
}

TEST_F(SwitchStatement, ABreakInACaseActsOnTheEnclosingConstruct) {
    global("after", any(tn::numeric(0)));
    tn::statement_switch::case_table cases;
    cases.emplace(any(tn::numeric(1)), new tn::statement_block({new tn::statement_break(context, at(3)),
                                                                 expression(4, "after = 1")},
                                                                context, at(2)));
    auto* choice = new tn::statement_switch(tree("1"), nullptr, std::move(cases), context, at(1));
    EXPECT_EQ(run({choice, expression(5, "after = 2")}), "no error");
    EXPECT_TRUE(instance().break_flag);
    EXPECT_EQ(show("after"), "0");
}

TEST_F(StatementKinds, MarkersRefuseToRunOrDumpOnTheirOwn) {
    auto* case_line = new tn::statement_case(any(tn::numeric(1)), {}, context, at(1));
    auto* default_line = new tn::statement_default({}, context, at(1));
    auto* catch_line = new tn::statement_catch("e", context, at(1));
    auto* else_line = new tn::statement_else(context, at(1));
    struct Case {
        statement_base* statement;
        char const* message;
    };
    Case const cases[] = {
        {else_line, "Runtime Error: Do not allowed standalone else statement."},
        {case_line, "Runtime Error: Do not allowed standalone case statement."},
        {default_line, "Runtime Error: Do not allowed standalone default statement."},
        {catch_line, "Runtime Error: Do not allowed standalone catch statement."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.message);
        // run_impl is called directly, without a surrounding list, so the message carries no
        // position.
        EXPECT_EQ(thrown_text([&] { c.statement->run_impl(); }), c.message);
        // Dumping a marker raises the same error as running it, so a marker left in a program
        // shows up either way.
        EXPECT_EQ(thrown_text([&] { dumped(c.statement); }), c.message);
    }
    // An else marker made without a context is located at the statement
    // whose list it stands in.
    auto* block = new tn::statement_block({new tn::statement_else()}, context, at(6));
    EXPECT_EQ(run({block}), located(6, "Runtime Error: Do not allowed standalone else statement."));
}

TEST_F(StatementKinds, ReturnFillsTheInnermostSlotAndSetsTheFlag) {
    global("after", any(tn::numeric(0)));
    // Outside a call the value is not evaluated.
    EXPECT_EQ(run({new tn::statement_return(tree("after = 1"), context, at(2))}),
              located(2, "Runtime Error: Return outside function."));
    EXPECT_EQ(show("after"), "0");

    // Stands in for a call by pushing a result slot. The -1 is a value the return can't produce,
    // so reading 7 later proves that the slot was filled.
    tn::current_process->stack.push(any(tn::numeric(-1)));
    auto* inner = new tn::statement_block(
        {new tn::statement_return(tree("after + 7"), context, at(3)), expression(4, "after = 1")}, context, at(2));
    EXPECT_EQ(run({inner, expression(5, "after = 2")}), "no error");
    EXPECT_TRUE(instance().return_flag);
    EXPECT_EQ(show("after"), "0");
    EXPECT_EQ(describe(tn::current_process->stack.top()), "7");
}

TEST_F(StatementKinds, DumpsWriteOneLinePerStatementAndNestTheirBodies) {
    std::string const a = "< Tree Node = < ID = \"a\" > >";
    // Makes a table with one case under the given tag. An empty tag is dumped as "Null" in quotes,
    // and a string tag as its quoted text.
    auto tagged = [&](any tag) {
        tn::statement_switch::case_table cases;
        cases.emplace(tag, new tn::statement_block({expression(2, "a")}, context, at(2)));
        return cases;
    };
    struct Case {
        statement_base* statement;
        std::string text;
    };
    // An import without pairs writes nothing, and one with two pairs writes two lines. Case and
    // default blocks print only their contents between the case lines, without the BeginBlock and
    // EndBlock lines of a standalone block.
    std::vector<Case> const cases = {
        {expression(1, "a"), "< Expression: " + a + " >\n"},
        {new tn::statement_import({{"x", any()}, {"y", any()}}, context, at(1)),
         "< Import: Name = \"x\" >\n< Import: Name = \"y\" >\n"},
        {new tn::statement_import({}, context, at(1)), ""},
        {new tn::statement_involve(true, tree("a"), context, at(1)), "< Using: " + a + " >\n"},
        {new tn::statement_var(tree("a"), false, context, at(1)), "< Var: " + a + " >\n"},
        {new tn::statement_var(tree("a"), true, context, at(1)), "< Var: " + a + ", type = link >\n"},
        {new tn::statement_constant(tree("a"), context, at(1)), "< Constant: " + a + " >\n"},
        {new tn::statement_break(context, at(1)), "< Break >\n"},
        {new tn::statement_continue(context, at(1)), "< Continue >\n"},
        {new tn::statement_block({expression(2, "a")}, context, at(1)),
         "< BeginBlock >\n< Expression: " + a + " >\n< EndBlock >\n"},
        {new tn::statement_namespace(new tn::token_id("ns"), {expression(2, "a")}, context, at(1)),
         "< BeginNamespace: ID = \"ns\" >\n< Expression: " + a + " >\n< EndNamespace >\n"},
        {new tn::statement_if(tree("a"), {expression(2, "a")}, context, at(1)),
         "< BeginIf: Condition = " + a + " >\n< Expression: " + a + " >\n< EndIf >\n"},
        {new tn::statement_ifelse(tree("a"), {expression(2, "a")}, {new tn::statement_break(context, at(3))}, context,
                                  at(1)),
         "< BeginIfElse: Condition = " + a + " >\n< Expression: " + a + " >\n< Else >\n< Break >\n< EndIfElse >\n"},
        {new tn::statement_switch(tree("a"), new tn::statement_block({}, context, at(3)), tagged(any(std::string("s"))),
                                  context, at(1)),
         "< BeginSwitch: Condition = " + a + " >\n< BeginCase: Tag = \"s\" >\n< Expression: " + a +
             " >\n< EndCase >\n< BeginDefaultCase >\n< EndDefaultCase >\n< EndSwitch >\n"},
        {new tn::statement_switch(tree("a"), nullptr, tagged(any()), context, at(1)),
         "< BeginSwitch: Condition = " + a + " >\n< BeginCase: Tag = \"Null\" >\n< Expression: " + a +
             " >\n< EndCase >\n< EndSwitch >\n"},
        {new tn::statement_return(tree("a"), context, at(1)), "< Return: " + a + " >\n"},
        {new tn::statement_try("e", {expression(2, "a")}, {new tn::statement_break(context, at(4))}, context, at(1)),
         "< Try >\n< Expression: " + a + " >\n< Catch: ID = \"e\" >\n< Break >\n< EndTry >\n"},
        {new tn::statement_throw(tree("a"), context, at(1)), "< Throw: " + a + " >\n"},
    };
    // The name a is not defined in this test, so a dump that evaluated its expressions would fail
    // instead of printing them.
    for (Case const& c : cases) EXPECT_EQ(dumped(c.statement), c.text);
}
}  // namespace
