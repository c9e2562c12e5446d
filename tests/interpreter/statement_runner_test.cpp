// The run frame of statement lists: located errors, flags, scopes, the
// interrupt poll, source lines and the statement registry.
#include <pthread.h>

#include <functional>
#include <stdexcept>

#include "statement_test_support.hpp"

namespace {
using namespace statement_test;

using StatementRunner = statement_fixture;

// The failing expression sits inside an if, a block and the top-level list, so its error crosses
// every one of those frames on the way out. Only the innermost may add a location.
TEST_F(StatementRunner, AnErrorIsLocatedOnceAtTheInnermostStatement) {
    global("x", any(tn::numeric(0)));
    // block (line 2) > if (line 3) > expression (line 4)
    auto* inner = expression(4, "missing + 1");
    auto* branch = new tn::statement_if(tree("true"), {inner}, context, at(3));
    auto* block = new tn::statement_block({branch}, context, at(2));
    EXPECT_EQ(run({expression(1, "x = 1"), block}),
              located(4, "Runtime Error: Use of undefined variable \"missing\"."));
    // Spells the format out once, because located() builds its text with tn::exception itself and
    // would follow a change of format unnoticed.
    EXPECT_EQ(located(4, "m"), "File \"f\", line 4: m\n>\tline 4\n");
}

TEST_F(StatementRunner, ScriptExceptionsAndLocatedErrorsPassUntouched) {
    // thrown_text() adds "lang: " only when it catches a tn::lang_error, so the prefix shows that
    // the exception kept its type through the block and the list.
    auto* block = new tn::statement_block({expression(3, "fail(\"boom\")")}, context, at(2));
    EXPECT_EQ(run({block}), "lang: boom");

    tn::exception const own(9, "other", "text", "kept");
    global("rethrow", native([&own](std::vector<any>&) -> any { throw own; }));
    EXPECT_EQ(run({new tn::statement_block({expression(3, "rethrow()")}, context, at(2))}), own.what());
}

TEST_F(StatementRunner, ScopesCloseWhateverTheExit) {
    // The stack depth before the run is the reference: the block's scope has to be gone even
    // though an error, not the normal end, left it.
    std::size_t const depth = storage().main_stack().size();
    auto* definition = new tn::statement_var(tree("inside = 1"), false, context, at(2));
    auto* failing = expression(3, "missing");
    EXPECT_NE(run({new tn::statement_block({definition, failing}, context, at(1))}), "no error");
    EXPECT_EQ(storage().main_stack().size(), depth);
    EXPECT_EQ(show("inside"), "Runtime Error: Use of undefined variable \"inside\".");
}

TEST_F(StatementRunner, FlagsStopEveryEnclosingListAndStaySet) {
    global("after", any(tn::numeric(0)));
    // The flag is held as a pointer to member, so one loop body can read and clear a different
    // flag of the instance for each case.
    struct Case {
        char const* name;
        tn::statement_base* jump;
        bool tn::runtime_type::*flag;
    };
    Case const cases[] = {
        {"break", new tn::statement_break(context, at(3)), &tn::runtime_type::break_flag},
        {"continue", new tn::statement_continue(context, at(3)), &tn::runtime_type::continue_flag},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The jump has a statement after it in its own block and another after the block in the
        // outer list. "after" would become 1 if the inner list went on and 2 if only the outer one
        // did; 0 means both stopped.
        auto* inner = new tn::statement_block({c.jump, expression(4, "after = 1")}, context, at(2));
        EXPECT_EQ(run({inner, expression(5, "after = 2")}), "no error");
        EXPECT_EQ(show("after"), "0");
        EXPECT_TRUE(instance().*c.flag);
        // No loop encloses the jump to consume the flag, and both cases share one instance. Left
        // set, it could stop the next case's lists before that case's own jump had shown anything.
        instance().*c.flag = false;
    }
}

// The break comes first, yet the definition behind it must still run: ns.later gives 5, while the
// flag stays set for whoever encloses the namespace.
TEST_F(StatementRunner, ANamespaceBodyRunsEveryStatementWhateverTheFlags) {
    auto* body_break = new tn::statement_break(context, at(2));
    auto* definition = new tn::statement_var(tree("later = 5"), false, context, at(3));
    auto* space = new tn::statement_namespace(new tn::token_id("ns"), {body_break, definition}, context, at(1));
    EXPECT_EQ(run({space}), "no error");
    EXPECT_TRUE(instance().break_flag);
    instance().break_flag = false;
    EXPECT_EQ(describe(tn::eval(context, "ns.later")), "5");
}

// Runs with a process context of its own, so handlers added here stay here.
class InterruptPoll : public statement_fixture {
protected:
    // The base fixture has already made its context by now, under the process context that was
    // current before the switch.
    InterruptPoll() { tn::current_process = &process; }
    // This body runs before the member is destroyed and before the base destructor, which empties
    // the stack of current_process. Without the switch back, that pointer would lead to a
    // destroyed object.
    ~InterruptPoll() override { tn::current_process = &tn::this_process; }
    tn::process_context process;
};

TEST_F(InterruptPoll, APendingInterruptFiresOnceBeforeTheNextStatement) {
    global("seen", any(tn::numeric(0)));
    // The value of "seen" at each firing.
    std::vector<std::string> fired;
    process.on_process_sigint.add_listener([&](void* argument) {
        EXPECT_EQ(argument, nullptr);
        fired.push_back(describe(value_of("seen")));
        return true;
    });
    process.sigint_pending.store(1);
    EXPECT_EQ(run({expression(1, "seen = 1"), expression(2, "seen = 2")}), "no error");
    // One entry for two statements shows that the interrupt fired once, and its value 0 that it
    // fired before "seen = 1" ran.
    EXPECT_EQ(fired, std::vector<std::string>{"0"});
    EXPECT_EQ(process.sigint_pending.load(), 0);

    // run() polls too.
    process.sigint_pending.store(1);
    expression(3, "seen = 3")->run();
    // The list left "seen" at 2, so recording "2" places this firing before the assignment of 3.
    EXPECT_EQ(fired, (std::vector<std::string>{"0", "2"}));
}

TEST_F(InterruptPoll, AHandlersErrorIsTheErrorOfTheStatementAboutToRun) {
    global("seen", any(tn::numeric(0)));
    process.on_process_sigint.add_listener([](void*) -> bool { throw tn::runtime_error("stopped"); });
    process.sigint_pending.store(1);
    EXPECT_EQ(run({expression(2, "seen = 1")}), located(2, "Runtime Error: stopped"));
    EXPECT_EQ(show("seen"), "0");
}

TEST_F(StatementRunner, SourceLinesAreCheckedAgainstTheBuffer) {
    for (std::size_t line : {std::size_t{0}, std::size_t{21}}) {
        auto* statement = expression(line, "1");
        EXPECT_EQ(thrown_text([&] { statement->get_raw_code(); }), "deque");
    }
    EXPECT_EQ(expression(7, "1")->get_raw_code(), "line 7");
    EXPECT_EQ(expression(7, "1")->get_file_path(), "f");

    // When the failing statement's line cannot be read, the read's error is
    // located at the enclosing statement instead.
    auto* block = new tn::statement_block({expression(99, "missing")}, context, at(2));
    EXPECT_EQ(run({block}), located(2, "deque"));
}

// Runs the action on a thread with a 1 MiB stack.
void run_with_small_stack(std::function<void()> action) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    // The thread gets a pointer to the local action, which stays valid because the join comes
    // before the return. An exception must not leave the action, since nothing on the new thread
    // would catch it; run() turns standard exceptions into text.
    auto body = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &action), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(StatementRunner, NestingDeeperThanTheStackAllowsIsAStackOverflow) {
    std::size_t const depth = storage().main_stack().size();
    statement_base* nested = expression(2, "1");
    for (int level = 0; level < 20000; ++level) nested = new tn::statement_block({nested}, context, at(1));
    std::string result;
    run_with_small_stack([&] { result = run({nested}); });
    EXPECT_EQ(result, located(1, "Runtime Error: Stack overflow."));
    // The blocks entered before the overflow must each have closed their scope while the error
    // unwound.
    EXPECT_EQ(storage().main_stack().size(), depth);
}

TEST_F(StatementRunner, StatementsAreOwnedByTheRegistry) {
    std::size_t const before = statement_base::gc.size();
    statement_base* statement = expression(1, "1");
    EXPECT_TRUE(statement_base::gc.contains(statement));
    EXPECT_EQ(statement_base::gc.size(), before + 1);
    // Deleting by hand also takes the statement out of the registry, which brings the size back to
    // its starting value.
    delete statement;
    EXPECT_EQ(statement_base::gc.size(), before);
    // A case statement makes its block through the registry as well.
    auto* tagged = new tn::statement_case(any(tn::numeric(1)), {}, context, at(1));
    EXPECT_TRUE(statement_base::gc.contains(tagged->get_block()));
}
}  // namespace
