// How loops consume the flags, where their errors are reported, what foreach
// binds for the kinds a script cannot fill yet, and what survives a body that
// changes the container being walked.
#include "interpreter/statement_loop.hpp"
#include "statement_test_support.hpp"

namespace {
using namespace statement_test;
using tn::numeric;

using LoopStatements = statement_fixture;

any number(long long n) { return any(numeric(n)); }

TEST_F(LoopStatements, FlagsAreTestedReturnFirstThenBreakThenContinue) {
    // flags(r, b, c) sets the return, break and continue flags it is given.
    global("flags", native([this](std::vector<any>& args) {
               instance().return_flag = args.at(0).const_val<bool>();
               instance().break_flag = args.at(1).const_val<bool>();
               instance().continue_flag = args.at(2).const_val<bool>();
               return any();
           }));
    struct Case {
        char const* call;
        char const* passes;
        bool return_after, break_after, continue_after;
    };
    Case const cases[] = {
        // return ends the loop and stays set, with whatever else was set
        {"flags(true, true, true)", "1", true, true, true},
        // break ends the loop and is consumed
        {"flags(false, true, true)", "1", false, false, true},
        // continue ends the pass only
        {"flags(false, false, true)", "3", false, false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        global("passes", number(0));
        global("after", number(0));
        auto* loop = new tn::statement_while(
            tree("passes < 3"),
            {expression(2, "passes = passes + 1"), expression(3, c.call), expression(4, "after = after + 1")},
            context, at(1));
        EXPECT_EQ(run({loop}), "no error");
        EXPECT_EQ(show("passes"), c.passes);
        EXPECT_EQ(show("after"), "0");
        EXPECT_EQ(instance().return_flag, c.return_after);
        EXPECT_EQ(instance().break_flag, c.break_after);
        EXPECT_EQ(instance().continue_flag, c.continue_after);
        instance().return_flag = instance().break_flag = instance().continue_flag = false;
    }
}

TEST_F(LoopStatements, EnteringALoopClearsPendingFlagsButAnEmptyForeachDoesNot) {
    global("no", any(false));
    global("empty", any::make<tn_impl::array_type>());
    struct Case {
        tn::statement_base* loop;
        bool cleared;
    };
    Case const cases[] = {
        {new tn::statement_while(tree("no"), {}, context, at(1)), true},
        {new tn::statement_foreach("x", tree("range(5, 0, -1)"), {}, context, at(1)), true},
        {new tn::statement_foreach("x", tree("empty"), {}, context, at(1)), false},
        {new tn::statement_foreach("x", tree("range(3, 3, 1)"), {}, context, at(1)), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(dumped(c.loop));
        instance().break_flag = instance().continue_flag = true;
        c.loop->run_impl();
        EXPECT_EQ(instance().break_flag, !c.cleared);
        EXPECT_EQ(instance().continue_flag, !c.cleared);
    }
    instance().break_flag = instance().continue_flag = false;
}

TEST_F(LoopStatements, ErrorsAreLocatedAndLeaveNoScopeOpen) {
    global("n", number(0));
    global("nothing", any());
    std::size_t const depth = storage().main_stack().size();
    struct Case {
        tn::statement_base* loop;
        std::string error;
    };
    Case const cases[] = {
        // a body statement's error is located at that statement
        {new tn::statement_loop({expression(3, "n = n + \"a\"")}, context, at(2)),
         located(3, "Runtime Error: Unsupported operator operations(Add).")},
        // a condition's, an initialiser's or a target's error at the loop
        {new tn::statement_while(tree("n"), {}, context, at(4)), located(4, qel::error("E0006").what())},
        {new tn::statement_loop_until(tree("n"), {}, context, at(5)), located(5, qel::error("E0006").what())},
        {new tn::statement_for({tree("i = missing"), tree("true"), tree("i")}, {}, context, at(6)),
         located(6, "Runtime Error: Use of undefined variable \"missing\".")},
        {new tn::statement_foreach("x", tree("n"), {}, context, at(7)),
         located(7, "Runtime Error: Unsupported type(foreach)")},
        {new tn::statement_foreach("x", tree("nothing"), {}, context, at(8)),
         located(8, "Runtime Error: Unsupported type(foreach)")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(run({c.loop}), c.error);
        EXPECT_EQ(storage().main_stack().size(), depth);
    }
}

TEST_F(LoopStatements, ForeachBindsListAndSetElementsThemselves) {
    global("list", any::make<tn_impl::list_type>(tn_impl::list_type{number(1), number(2), number(3)}));
    global("set", any::make<tn_impl::hash_set_type>(tn_impl::hash_set_type{number(1), number(2), number(3)}));
    global("total", number(0));
    auto* over_list = new tn::statement_foreach("e", tree("list"), {expression(2, "e = e * 10")}, context, at(1));
    auto* over_set = new tn::statement_foreach("e", tree("set"), {expression(4, "total = total + e")}, context, at(3));
    EXPECT_EQ(run({over_list, over_set}), "no error");
    EXPECT_EQ(show("list"), "list => {10, 20, 30}");
    EXPECT_EQ(show("total"), "6");
}

// The body empties, grows or replaces the container it walks: the walk
// covers what the container held at entry, and writes through the loop
// variable still reach elements that are kept.
TEST_F(LoopStatements, ForeachWalksWhatTheContainerHeldAtEntry) {
    auto const list_of = [](std::initializer_list<long long> items) {
        tn_impl::list_type list;
        for (long long item : items) list.push_back(number(item));
        return any::make<tn_impl::list_type>(std::move(list));
    };
    global("grow", native([](std::vector<any>& args) {
               for (int i = 0; i < 1000; ++i) args.at(0).val<tn_impl::list_type>().push_back(number(7));
               return any();
           }));
    global("shrink", native([](std::vector<any>& args) {
               args.at(0).val<tn_impl::array_type>().clear();
               return any();
           }));
    global("seen", any(std::string()));
    auto const walk = [&](std::size_t line, char const* target, char const* change) {
        return new tn::statement_foreach(
            "e", tree(target),
            {expression(line, change), expression(line, "seen = seen + to_string(e)"), expression(line, "e = 0")},
            context, at(line));
    };

    global("list", list_of({1, 2, 3}));
    EXPECT_EQ(run({walk(1, "list", "grow(list)")}), "no error");
    EXPECT_EQ(show("seen"), "\"123\"");
    EXPECT_EQ(value_of("list").const_val<tn_impl::list_type>().size(), 3003U);
    EXPECT_EQ(show("list").substr(0, 21), "list => {0, 0, 0, 7, ");

    global("seen", any(std::string()));
    global("array", any::make<tn_impl::array_type>(tn_impl::array_type{number(4), number(5)}));
    EXPECT_EQ(run({walk(2, "array", "shrink(array)")}), "no error");
    EXPECT_EQ(show("seen"), "\"45\"");
    EXPECT_EQ(show("array"), "{}");

    // Assigning to the variable that names the container replaces its content.
    global("seen", any(std::string()));
    global("replaced", list_of({6, 7}));
    EXPECT_EQ(run({walk(3, "replaced", "replaced = {}")}), "no error");
    EXPECT_EQ(show("seen"), "\"67\"");
}
}  // namespace
