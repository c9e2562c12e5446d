// The process context: its initial state, events, forks, the default exit
// handling and the collection of the object registries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "compiler/token.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/event.hpp"
#include "instance/extension.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_base.hpp"

namespace {
using tn::process_context;
using tn_impl::any;

// Points tn::current_process at a context for the duration of a scope.
class current_process_scope {
public:
    // The initializer list saves the old pointer before the body overwrites it. The context is
    // referenced, not owned, so it must outlive this object; declaring the scope after its context
    // gives that order of destruction.
    explicit current_process_scope(process_context& context) : mSaved(tn::current_process) {
        tn::current_process = &context;
    }
    // A copy would write the saved pointer back a second time, possibly after another scope had
    // already set a different one.
    current_process_scope(current_process_scope const&) = delete;
    current_process_scope& operator=(current_process_scope const&) = delete;
    // Puts back what was current before, not a fixed default, so nested scopes unwind correctly
    // when destroyed in reverse order.
    ~current_process_scope() { tn::current_process = mSaved; }

private:
    process_context* mSaved;
};

// The sizes are unsigned, so a sum of 0 proves that the four registries are empty, not just that
// they balance out.
std::size_t registered_objects() {
    return tn::statement_base::gc.size() + tn::method_base::gc.size() + tn::token_base::gc.size() +
           tn::extension::gc.size();
}

TEST(ProcessContext, InitialState) {
    process_context const context;
    EXPECT_EQ(context.sigint_pending.load(), 0);
    EXPECT_EQ(context.version, "3.4.5 Quorel fiber(Stable) Build 1");
    EXPECT_TRUE(context.std_version.is_integer());
    EXPECT_EQ(context.std_version, tn::numeric(251001));
    EXPECT_EQ(context.output_precision, 8);
    EXPECT_EQ(context.exit_code, 0);
    EXPECT_EQ(context.import_path, ".");
    EXPECT_EQ(context.stack_size, 64U);
    EXPECT_TRUE(context.stack.empty());
    EXPECT_TRUE(context.fiber_stack.empty());
    EXPECT_EQ(context.std_exception_callback, &process_context::std_defalt_exception_handler);
    EXPECT_EQ(context.lang_exception_callback, &process_context::tn_defalt_exception_handler);
    // The constructor argument replaces the default of 64 checked above.
    EXPECT_EQ(process_context(5000).stack_size, 5000U);
    // No scope object is active in this test, so this also notices an earlier test that failed to
    // restore the pointer.
    EXPECT_EQ(tn::current_process, &tn::this_process);
}

TEST(ProcessContext, DefaultErrorHandlersRethrow) {
    EXPECT_THROW(process_context::tn_defalt_exception_handler(tn::lang_error("e")), tn::lang_error);
    try {
        // Unlike the language handler above, this one does not pass on the type it was given: a
        // runtime_error goes in and a forward_exception with the same text comes out. ADD_FAILURE
        // covers the case where the handler simply returns.
        process_context::std_defalt_exception_handler(tn::runtime_error("e"));
        ADD_FAILURE() << "nothing thrown";
    } catch (tn::forward_exception const& error) {
        EXPECT_STREQ(error.what(), "Runtime Error: e");
    }
}

TEST(Event, NewestHandlerFirstAndStopAtTrue) {
    std::vector<std::string> calls;
    int argument = 0;
    tn::event_type event;
    // With no listeners nothing can claim the event, so touch reports false.
    EXPECT_FALSE(event.touch(&argument));
    // Builds a listener that logs its name and returns a chosen result. The name and result are
    // captured by value because they are parameters of this outer lambda and are gone once it
    // returns; the log and the argument outlive the event and are captured by reference.
    auto handler = [&](std::string name, bool result) {
        return [&calls, &argument, name, result](void* given) {
            EXPECT_EQ(given, &argument);
            calls.push_back(name);
            return result;
        };
    };
    event.add_listener(handler("first", false));
    event.add_listener(handler("second", false));
    // Both listeners return false, so the walk reaches the oldest one and the event ends
    // unclaimed.
    EXPECT_FALSE(event.touch(&argument));
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));

    calls.clear();
    event.add_listener(handler("stopper", true));
    event.add_listener(handler("newest", false));
    // The order is now newest, stopper, second, first. The true from "stopper" ends the walk,
    // which is why the two oldest names are missing from the log.
    EXPECT_TRUE(event.touch(&argument));
    EXPECT_EQ(calls, (std::vector<std::string>{"newest", "stopper"}));

    // An empty function is accepted when added and fails when called. Being the newest, it is
    // reached before "stopper" could end the walk.
    event.add_listener(nullptr);
    EXPECT_THROW(event.touch(&argument), std::bad_function_call);
}

TEST(ProcessContext, HandlerReturningTrueKeepsTheProcess) {
    process_context context;
    int seen = -1;
    // This listener is newer than the default handler, so it runs first, and its true keeps the
    // default handler from ending the test process.
    context.on_process_exit.add_listener([&seen](void* code) {
        seen = *static_cast<int*>(code);
        return true;
    });
    context.on_process_sigint.add_listener([](void*) { return true; });
    int code = 4;
    EXPECT_TRUE(context.on_process_exit.touch(&code));
    EXPECT_EQ(seen, 4);
    EXPECT_TRUE(context.on_process_sigint.touch(nullptr));
}

// The default handler, reached by the exit event, empties the call stack and
// collects the registries before it ends the process with the code.
void exit_through_default_handler(void* code) {
    // Leaves a value on the stack and a token in the registry, so that finding both empty at exit
    // shows that the handler did the work.
    tn::current_process->stack.push(any(tn::numeric(1)));
    new tn::token_signal(tn::signal_types::add);
    // Exit functions run after the handler has asked for the exit, so this sees the state that the
    // handler left. The lambda captures nothing because atexit takes a plain function pointer. The
    // verdict goes to stderr, the stream that a death test matches.
    std::atexit([] {
        bool const clean = tn::current_process->stack.empty() && registered_objects() == 0;
        std::fputs(clean ? "clean\n" : "not clean\n", stderr);
    });
    tn::current_process->on_process_exit.touch(code);
    // Reached when touch returns; the extra line would then break the match on "^clean\n$".
    std::fputs("still running\n", stderr);
}

TEST(ProcessContextDeathTest, DefaultHandlerEndsTheProcess) {
    int code = 3;
    // The statement runs in a child process, so the pushed value, the token and the exit leave
    // this process as it was. The code 3 travels by pointer through the event to the exit status.
    EXPECT_EXIT(exit_through_default_handler(&code), ::testing::ExitedWithCode(3), "^clean\n$");
    // The interrupt event starts with the same handler and passes no code.
    EXPECT_EXIT(tn::current_process->on_process_sigint.touch(nullptr), ::testing::ExitedWithCode(0), "");
}

TEST(ProcessContext, ForkSizesAndCopies) {
    // From 1000 upwards the fork gets a tenth of the parent's size, rounded down: 12345 / 10 gives
    // 1234. The parent of 999 gets 64 and not 99, which pins the boundary.
    for (auto [parent_size, fork_size] : std::vector<std::pair<std::size_t, std::size_t>>{
             {64, 64}, {999, 64}, {1000, 100}, {12345, 1234}}) {
        process_context parent(parent_size);
        current_process_scope scope(parent);
        EXPECT_EQ(process_context::fork()->stack_size, fork_size) << parent_size;
    }

    process_context parent;
    // The fields set here differ from their defaults, so a value found in the fork must have been
    // copied and cannot be the fork's own initial one.
    parent.output_precision = 3;
    parent.import_path = "/lib:.";
    parent.exit_code = 9;
    parent.version = "other";
    parent.std_exception_callback = [](std::exception const&) {};
    parent.lang_exception_callback = [](tn::lang_error const&) {};
    parent.stack.push(any(tn::numeric(1)));
    current_process_scope scope(parent);
    std::unique_ptr<process_context> const child = process_context::fork();
    EXPECT_EQ(child->output_precision, 3);
    EXPECT_EQ(child->import_path, "/lib:.");
    EXPECT_EQ(child->std_exception_callback, parent.std_exception_callback);
    EXPECT_EQ(child->lang_exception_callback, parent.lang_exception_callback);
    // From here on come the parts that a fork does not inherit: exit code, version and stack start
    // as in a new context.
    EXPECT_EQ(child->exit_code, 0);
    EXPECT_EQ(child->version, "3.4.5 Quorel fiber(Stable) Build 1");
    EXPECT_TRUE(child->stack.empty());
}

TEST(ProcessContext, ForkForwardsEventsToItsParent) {
    process_context parent;
    std::vector<std::string> calls;
    // The older listener must stay silent: the newer one below returns true first, so "parent exit
    // 7" may not appear in the log.
    parent.on_process_exit.add_listener([&calls](void* code) {
        calls.push_back("parent exit " + std::to_string(*static_cast<int*>(code)));
        return false;
    });
    parent.on_process_exit.add_listener([&calls](void*) {
        calls.push_back("parent newest");
        return true;
    });
    parent.on_process_sigint.add_listener([&calls](void* code) {
        calls.push_back(code == nullptr ? "parent interrupt" : "?");
        return true;
    });
    // Declared outside the block so that the fork outlives the scope, and after the parent so that
    // it is destroyed before the context it forwards to.
    std::unique_ptr<process_context> child;
    {
        current_process_scope scope(parent);
        child = process_context::fork();
    }
    // The fork keeps forwarding to the context it was made from.
    int code = 7;
    // The parent's true also settles the fork's own event; otherwise the walk would go on to the
    // fork's default handler and end the process.
    EXPECT_TRUE(child->on_process_exit.touch(&code));
    EXPECT_TRUE(child->on_process_sigint.touch(nullptr));
    EXPECT_EQ(calls, (std::vector<std::string>{"parent newest", "parent interrupt"}));
}

TEST(ProcessContext, CleanupEmptiesTheCurrentCallStack) {
    process_context context;
    process_context other;
    context.stack.push(any(tn::numeric(1)));
    context.stack.push(any(tn::numeric(2)));
    other.stack.push(any(tn::numeric(3)));
    current_process_scope scope(context);
    // Called on one context but acting on the current one: the stack of "context" is emptied,
    // while "other" keeps its value.
    other.cleanup_context();
    EXPECT_TRUE(context.stack.empty());
    EXPECT_EQ(other.stack.size(), 1U);
}

TEST(CollectGarbage, RegistriesTwice) {
    new tn::token_signal(tn::signal_types::add);
    new tn::token_id("name");
    // At least two, because tokens left by earlier tests may still be registered.
    EXPECT_GE(tn::token_base::gc.size(), 2U);
    tn::collect_garbage();
    EXPECT_EQ(registered_objects(), 0U);
    // A second run over empty registries must not touch the objects that the first run deleted.
    tn::collect_garbage();
    EXPECT_EQ(registered_objects(), 0U);
    // The registry is usable after a collection.
    new tn::token_endline(1);
    EXPECT_EQ(tn::token_base::gc.size(), 1U);
    tn::collect_garbage();
}

TEST(CollectGarbage, NullContextEmptiesTheCallStack) {
    process_context context;
    current_process_scope scope(context);
    context.stack.push(any(tn::numeric(1)));
    new tn::token_endline(1);
    std::shared_ptr<tn::context_type> none;
    tn::collect_garbage(none);
    EXPECT_TRUE(context.stack.empty());
    EXPECT_EQ(registered_objects(), 0U);
}

TEST(CollectGarbage, ContextIsReleased) {
    auto context = std::make_shared<tn::context_type>();
    context->compiler = std::make_shared<tn::compiler_type>(context);
    context->compiler->tsym_map["a.tn"] = tn::tsym_info{};
    // Weak pointers watch both objects without keeping them alive, so expiry proves that no owner
    // is left, although the compiler was built from the very context that stores it.
    std::weak_ptr<tn::context_type> const context_left = context;
    std::weak_ptr<tn::compiler_type> const compiler_left = context->compiler;
    // The caller's pointer is taken by reference and reset, as the next check shows.
    tn::collect_garbage(context);
    EXPECT_EQ(context, nullptr);
    EXPECT_TRUE(context_left.expired());
    EXPECT_TRUE(compiler_left.expired());
    EXPECT_EQ(registered_objects(), 0U);
}
}  // namespace
