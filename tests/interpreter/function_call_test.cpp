// Script function calls: the scope stack, the call stack and the return
// flag are as before a call however it ends; member functions get their
// reserved first parameter; a call allocates only what its scope needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../instance/instance_test_support.hpp"
#include "binding/invoke.hpp"
#include "binding/tni.hpp"
#include "compiler/compiler.hpp"
#include "interpreter/function.hpp"
#include "interpreter/statement_function.hpp"
#include "value/callable.hpp"
#include "value/pointer.hpp"

// Counted by the replaced operator new of this test program (allocation_test.cpp).
extern std::size_t allocations;

namespace {
using instance_test::context_holder;
using tn_impl::any;

// Each row ends a call in a different way: a normal return from inside two nested blocks, a wrong
// argument count, an error or script exception in the body, a lambda, and a variadic member called
// in its structure's body. The same three state checks run after each row, so a path that skips
// its cleanup fails under that row's name.
TEST(FunctionCall, CallStateIsRestoredHoweverTheCallEnds) {
    struct Case {
        char const* name;
        char const* script;
        // Compared as a suffix, so whatever the error text carries before this part is not
        // checked.
        char const* error;  // the end of the error text; empty for none
    };
    Case const cases[] = {
        {"return from nested blocks", "function f(n)\n block\n if n > 0\n return n\n end\n end\n return 0\nend\nvar r = f(3)\n",
         ""},
        {"too many arguments", "function f(a)\n return a\nend\nf(1, 2)\n", "Expected 1, provided 2\n>\tf(1, 2)\n"},
        {"too few arguments", "function f(a, b)\nend\nf(1)\n", "Expected 2, provided 1\n>\tf(1)\n"},
        {"error in the body", "function f()\n block\n var x = 1 + \"a\"\n end\nend\nf()\n",
         "Unsupported operator operations(Add).\n>\tvar x = 1 + \"a\"\n"},
        {"script exception through calls", "function f()\n throw runtime.exception(\"m\")\nend\nfunction g()\n f()\nend\ng()\n",
         "Uncaught exception: m"},
        {"lambda with parameters", "var l = [](a) -> a + \"x\" + 1\nl(1)\n", "Unsupported operator operations(Add).\n>\tvar l = [](a) -> a + \"x\" + 1\n"},
        {"lambda without parameters", "var l = []() -> 1\nl(2)\n", "Expected none, provided 1\n>\tl(2)\n"},
        {"variadic member without its object",
         "struct S\n function f(...a)\n return a\n end\n var r = f()\nend\nnew S\n",
         "Expected at least 1, provided 0\n>\tvar r = f()\n"},
    };
    for (Case const& c : cases) {
        // A fresh context for each row keeps scopes or flags left by one script from reaching the
        // next.
        context_holder holder;
        tn::domain_manager& storage = holder.instance().storage;
        auto const [output, error] = holder.run(c.script);
        std::string const expected = c.error;
        // The success row needs its own check: every string ends with the empty string, so
        // ends_with would accept any error here.
        if (expected.empty())
            EXPECT_EQ(error, "no error") << c.name;
        else
            EXPECT_TRUE(error.size() >= expected.size() && error.ends_with(expected)) << c.name << ": " << error;
        // One scope must remain. A larger count would mean that the call or one of its nested
        // blocks left its scope open when it ended.
        EXPECT_EQ(storage.main_stack().size(), 1U) << c.name;
        EXPECT_TRUE(tn::current_process->stack.empty()) << c.name;
        EXPECT_FALSE(holder.instance().return_flag) << c.name;
    }
}

// f(2) takes the branch and gives 2 * 2 = 4. f(0) skips it and runs off the end of the body, and
// such a call still yields a usable value that holds a null pointer.
TEST(FunctionCall, ReturnedValueAndNullWithoutReturn) {
    context_holder holder;
    auto const [output, error] = holder.run(
        "function f(n)\n if n > 0\n return n * 2\n end\nend\nvar a = f(2)\nvar b = f(0)\n");
    ASSERT_EQ(error, "no error");
    EXPECT_EQ(tn::eval(holder.context, "a").to_string(), "4");
    any const none = tn::eval(holder.context, "b");
    // Stops the test here if the value is unusable, before const_val reads a pointer out of it.
    ASSERT_TRUE(none.usable());
    EXPECT_TRUE(none.const_val<tn::pointer>().is_null());
}

// A call polls for an interrupt of the process current at that moment
// before it does anything; a handler's error leaves the call.
TEST(FunctionCall, CallPollsTheCurrentProcess) {
    context_holder holder;
    ASSERT_EQ(holder.run("var ran = false\nfunction f()\n ran = true\nend\n").second, "no error");
    any const f = tn::eval(holder.context, "f");
    tn::process_context forked(64);
    int fired = 0;
    // The return type is spelled out because a body that only throws would otherwise deduce void.
    forked.on_process_sigint.add_listener([&fired](void*) -> bool {
        ++fired;
        throw tn::runtime_error("interrupted");
    });
    forked.sigint_pending = 1;
    // The process pointer is global and forked is local to this test, so the old value has to be
    // put back before the test ends. thrown_text turns the handler's error into text, which lets
    // control reach the restoring line.
    tn::process_context* const saved = tn::current_process;
    tn::current_process = &forked;
    std::string const error = instance_test::thrown_text([&] { tn::invoke(f); });
    tn::current_process = saved;
    EXPECT_EQ(error, "Runtime Error: interrupted");
    EXPECT_EQ(fired, 1);
    // The poll consumes the request: the flag goes from 1 to 0, and the handler has run exactly
    // once.
    EXPECT_EQ(forked.sigint_pending.load(), 0);
    EXPECT_TRUE(forked.stack.empty());
    // The body would have set ran to true, so false shows that the interrupt came before its first
    // statement.
    EXPECT_EQ(tn::eval(holder.context, "ran").to_string(), "false");
}

// The function of a definition "function f(<parameters>)" in a fresh context.
tn::function defined(context_holder& holder, std::vector<std::string> parameters, bool variadic) {
    return tn::function::defined(holder.context, std::move(parameters), {}, variadic);
}

// Reserving a name puts it in front, so {"a", "b"} becomes {"this", "a", "b"} and the function
// counts as a member.
TEST(FunctionCall, ReservedParameterGoesFirst) {
    context_holder holder;
    tn::function plain = defined(holder, {"a", "b"}, false);
    plain.add_reserve_var("this", true);
    EXPECT_EQ(plain.parameters(), (std::vector<std::string>{"this", "a", "b"}));
    EXPECT_TRUE(plain.is_member());

    // The refusal must leave no trace: after the throw the list is still {"a", "this"} and the
    // function is not marked as a member.
    tn::function clash = defined(holder, {"a", "this"}, false);
    EXPECT_EQ(instance_test::thrown_text([&] { clash.add_reserve_var("this", true); }),
              "Runtime Error: Overwrite the default argument \"this\".");
    EXPECT_EQ(clash.parameters(), (std::vector<std::string>{"a", "this"}));
    EXPECT_FALSE(clash.is_member());

    // A variadic function binds its object itself.
    tn::function variadic = defined(holder, {"rest"}, true);
    // Here the list stays {"rest"} while the member mark is still set, so the mark cannot be
    // inferred from a leading "this".
    variadic.add_reserve_var("this", true);
    EXPECT_EQ(variadic.parameters(), (std::vector<std::string>{"rest"}));
    EXPECT_TRUE(variadic.is_member());
}

// The copy is taken before the name is reserved and must keep {"a"}. An implementation that shares
// parameter lists between copies has to separate them before changing one.
TEST(FunctionCall, CopiesOfAMemberFunctionKeepTheirParameters) {
    context_holder holder;
    tn::function original = defined(holder, {"a"}, false);
    tn::function const copy = original;
    original.add_reserve_var("this", true);
    EXPECT_EQ(copy.parameters(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(original.parameters(), (std::vector<std::string>{"this", "a"}));
}

// Named functions and lambdas both yield a script function. The native to_string and a plain
// number yield null instead of an error, so callers can use the result as a test.
TEST(FunctionCall, ScriptFunctionOfAValue) {
    context_holder holder;
    ASSERT_EQ(holder.run("function f(a)\nend\nvar l = [](x) -> x\n").second, "no error");
    // The pointer is asserted first because the next check dereferences it.
    tn::function* const named = tn::script_function_of(tn::eval(holder.context, "f"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->parameters(), (std::vector<std::string>{"a"}));
    EXPECT_NE(tn::script_function_of(tn::eval(holder.context, "l")), nullptr);
    EXPECT_EQ(tn::script_function_of(tn::eval(holder.context, "to_string")), nullptr);
    EXPECT_EQ(tn::script_function_of(any(1)), nullptr);
}

// A callable reaches the script function or native binding it runs without
// asking its function object: every copy reaches its own object, a callable
// moved from reaches none, and each still calls what it holds.
TEST(FunctionCall, CallableTargetsFollowCopiesAndMoves) {
    context_holder holder;
    ASSERT_EQ(holder.run("function twice(a)\n return a * 2\nend\n").second, "no error");
    tn::callable const script = tn::eval(holder.context, "twice").const_val<tn::callable>();
    tn::callable const native = tn::eval(holder.context, "to_string").const_val<tn::callable>();
    // The third kind, an ordinary C++ lambda, is neither a script function nor a native binding,
    // so both accessors return null although the callable still works.
    tn::callable const other(tn::callable::function_type([](std::vector<any>& args) { return args.at(0); }));
    ASSERT_NE(script.script(), nullptr);
    ASSERT_NE(native.native(), nullptr);
    ASSERT_EQ(other.script(), nullptr);
    ASSERT_EQ(other.native(), nullptr);

    // What the callable reaches directly, and what its function object holds.
    auto reached = [](tn::callable const& c) -> void const* {
        // The cast gives both branches a common type, since pointers to two unrelated classes
        // cannot meet in one conditional expression.
        return c.script() != nullptr ? static_cast<void const*>(c.script()) : c.native();
    };
    // target returns null when the stored object has another type, so this falls through to null
    // for the plain lambda, matching what reached gives.
    auto held = [](tn::callable const& c) -> void const* {
        if (auto const* function = c.get_function().target<tn::function>()) return function;
        return c.get_function().target<tn_impl::tni>();
    };
    // With the argument 21, the script function doubles to "42", while to_string and the plain
    // lambda both give "21".
    auto result = [](tn::callable const& c) {
        std::vector<any> arguments{any(tn::numeric(21))};
        return c.call(arguments).to_string();
    };
    struct Case {
        char const* name;
        tn::callable const& original;
        std::string result;
    };
    Case const cases[] = {{"script", script, "42"}, {"native", native, "21"}, {"other", other, "21"}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        tn::callable copy = c.original;
        EXPECT_EQ(reached(copy), held(copy));
        // Skipped for the plain lambda, where both sides are null and would compare equal. For the
        // others, equal addresses would mean that the copy still points into the original's
        // function object.
        if (reached(c.original) != nullptr) {
            EXPECT_NE(reached(copy), reached(c.original));
        }
        // Starts from a callable with no target, so the assignment has to set the pointer and not
        // just keep an old one.
        tn::callable assigned = other;
        assigned = copy;
        EXPECT_EQ(reached(assigned), held(assigned));
        tn::callable moved = std::move(copy);
        EXPECT_EQ(reached(moved), held(moved));
        // Reads the moved-from callable on purpose: its pointer must be cleared, as the object it
        // named now belongs to moved.
        EXPECT_EQ(reached(copy), nullptr);
        // Starts with a script target that the move has to replace. In the native and plain rows a
        // stale script pointer would show at once, because reached asks for the script function
        // first.
        tn::callable move_assigned = script;
        move_assigned = std::move(moved);
        EXPECT_EQ(reached(move_assigned), held(move_assigned));
        EXPECT_EQ(reached(moved), nullptr);
        EXPECT_EQ(result(move_assigned), c.result);
        EXPECT_EQ(result(assigned), c.result);
    }
}

// A call binds the argument values in its scope and shares them: beyond the
// argument vector it allocates what opening a scope with its two names
// allocates, nothing more (no copies of the function, no names built).
TEST(FunctionCall, CallAllocatesOnlyItsScope) {
    context_holder holder;
    ASSERT_EQ(holder.run("function add(first_long_parameter, second_long_parameter)\n"
                         " return first_long_parameter + second_long_parameter\n"
                         "end\nvar x = 1\nvar y = 2\n")
                  .second,
              "no error");
    // The expression is compiled once, outside the counted part, so that the loops measure
    // evaluation alone.
    tn::expression_tree tree;
    std::string const text = "add(x, y)";
    holder.context->compiler->build_expr(std::deque<char>(text.begin(), text.end()), tree, tn::charset::utf8);
    tn::instance_type& instance = holder.instance();
    instance.parse_expr(tree.root());  // fills the caches and the free lists

    any const x = tn::eval(holder.context, "x");
    // Both names are built before counting. At 20 and 21 characters they exceed the 15 that
    // libstdc++ stores inline, so a call that built its parameter names anew would show up as
    // extra allocations.
    std::string const first = "first_long_parameter";
    std::string const second = "second_long_parameter";
    // The baseline: an argument vector with room for two values, and a scope that binds two names
    // and is closed again. It runs no script code, so its count is the budget for a call.
    auto open_scope = [&] {
        std::vector<any> arguments;
        arguments.reserve(2);
        arguments.push_back(x);
        arguments.push_back(x);
        instance.storage.add_domain();
        instance.storage.current_domain().add_var(first, x);
        instance.storage.current_domain().add_var(second, x);
        instance.storage.remove_domain();
    };
    // An uncounted round first, so that one-time allocations do not raise the baseline and hide an
    // extra one in the calls.
    open_scope();
    std::size_t const before_scopes = allocations;
    for (int i = 0; i < 100; ++i) open_scope();
    std::size_t const scopes = allocations - before_scopes;

    std::size_t const before_calls = allocations;
    for (int i = 0; i < 100; ++i) instance.parse_expr(tree.root());
    std::size_t const calls = allocations - before_calls;
    // An upper bound, so a cheaper call also passes. Over 100 rounds, one additional allocation
    // per call adds 100 to the count.
    EXPECT_LE(calls, scopes);
}
}  // namespace
