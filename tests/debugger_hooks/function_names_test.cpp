// The debugger build's display names of script functions, and the
// function-name stack that every call strategy keeps while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../instance/instance_test_support.hpp"
#include "interpreter/function.hpp"
#include "interpreter/structure.hpp"
#include "value/callable.hpp"

namespace {
using instance_test::context_holder;
using tn_impl::any;

// Looks up the script function behind the value of the expression. The fallback text stands in for
// a null pointer, so a case that evaluates to something else fails its comparison under its own
// name instead of crashing the test.
std::string display_name(context_holder& holder, std::string const& expression) {
    tn::function const* function = tn::script_function_of(tn::eval(holder.context, expression));
    return function != nullptr ? function->display_name() : "no script function";
}

TEST(FunctionNames, DisplayNames) {
    context_holder holder;
    // The order of the script matters for `replaced`: it is first defined in `n` and brought in by
    // `using n`, and only then defined again with `override`, the word its display name must end
    // in.
    auto const [output, error] = holder.run(
        "function plain(a, b)\nend\n"
        "function none()\nend\n"
        "function gather(...items)\nend\n"
        "namespace n\n function replaced(x)\n end\nend\nusing n\n"
        "function replaced(x) override\nend\n"
        "struct S\n function m0()\n end\n function m1(a)\n end\n function m2(a, b)\n end\n"
        " function mv(...rest)\n end\nend\n"
        "var s = new S\n"
        "var l = [](x, y) -> x\nvar e = []() -> 1\n");
    ASSERT_EQ(error, "no error");
    struct Case {
        char const* value;
        char const* name;
    };
    // The texts pin the exact spelling: the variadic `gather` shows its parameter without dots,
    // while the variadic member `mv` further down keeps them.
    Case const cases[] = {
        {"plain", "function plain(a, b)"},
        {"none", "function none()"},
        {"gather", "function gather(items)"},
        {"replaced", "function replaced(x) override"},
        {"l", "function [lambda](x, y)"},
        {"e", "function [lambda]()"},
    };
    for (Case const& c : cases) EXPECT_EQ(display_name(holder, c.value), c.name) << c.value;

    // Member functions are reached through their object as bound methods.
    Case const members[] = {
        {"m0", "function m0(this)"},
        {"m1", "function m1(this, a)"},
        {"m2", "function m2(this, a, b)"},
        {"mv", "function mv(this, ...rest)"},
    };
    any const object = tn::eval(holder.context, "s");
    for (Case const& c : members) {
        // A member is taken from the object's own member domain rather than by evaluating an
        // expression. The assertion on the result ends the test before a null function could be
        // dereferenced.
        any const method = object.const_val<tn::structure>().members().get_var(c.value);
        tn::function const* function = tn::script_function_of(method);
        ASSERT_NE(function, nullptr) << c.value;
        EXPECT_EQ(function->display_name(), c.name) << c.value;
    }
}

TEST(FunctionNames, EveryCallKeepsItsNameOnTheStack) {
    context_holder holder;
    std::vector<std::vector<std::string>> seen;
    holder.instance().storage.add_var(
        "snapshot", any::make_protect<tn::callable>(tn::callable::function_type([&seen](std::vector<any>&) {
            // Runs in the middle of the script's calls. The stack holds pointers to names, so the
            // strings themselves are copied while the calls that put them there are still active.
            std::vector<std::string>& names = seen.emplace_back();
            for (std::string const* name : tn::current_process->function_name_stack) names.push_back(*name);
            return any();
        })),
        true);
    auto const [output, error] = holder.run(
        "function outer(a)\n var l = [](x) -> snapshot()\n l(a)\n var e = []() -> snapshot()\n e()\nend\n"
        "outer(1)\nsnapshot()\n");
    ASSERT_EQ(error, "no error");
    // One entry per call of `snapshot`, outermost function first. `l(a)` inside `outer(1)` gives
    // the outer name and then the lambda's; the last call comes from global level and gives an
    // empty list, which also shows that the native `snapshot` adds no name of its own.
    std::vector<std::vector<std::string>> const expected = {
        {"function outer(a)", "function [lambda](x)"},
        {"function outer(a)", "function [lambda]()"},
        {},
    };
    EXPECT_EQ(seen, expected);
    // Each name pushed during the run must be popped again, and the value stack must be level too.
    EXPECT_TRUE(tn::current_process->function_name_stack.empty());
    EXPECT_TRUE(tn::current_process->stack.empty());
}
}  // namespace
