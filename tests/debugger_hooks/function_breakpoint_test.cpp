// The debugger build passes only global non-member function definitions to
// the breakpoint hook, with the very value that is then defined.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../instance/instance_test_support.hpp"
#include "interpreter/function.hpp"
#include "value/any.hpp"

// Recorded by the stub in step_hook_test.cpp.
extern std::vector<std::pair<std::string, tn_impl::any>> defined_functions;

namespace {
using instance_test::context_holder;

TEST(FunctionBreakpointHook, OnlyGlobalNonMemberDefinitionsReachTheHook) {
    defined_functions.clear();
    context_holder holder;
    auto const [output, error] = holder.run(
        "function top()\nend\n"
        "function outer()\n function in_body()\n end\nend\n"
        "outer()\n"
        "namespace n\n function in_namespace()\n end\nend\n"
        "block\n function in_block()\n end\nend\n"
        "struct S\n function member()\n end\nend\n");
    ASSERT_EQ(error, "no error");

    std::vector<std::string> names;
    for (auto const& [name, value] : defined_functions) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"top", "outer"}));

    // The flag set on the hook's value stays with the defined function.
    ASSERT_EQ(defined_functions.size(), 2u);
    tn::function const* defined = tn::script_function_of(tn::eval(holder.context, "top"));
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined, tn::script_function_of(defined_functions[0].second));
    EXPECT_TRUE(defined->breakpoint);
    tn::function const* in_namespace = tn::script_function_of(tn::eval(holder.context, "n.in_namespace"));
    ASSERT_NE(in_namespace, nullptr);
    EXPECT_FALSE(in_namespace->breakpoint);
    defined_functions.clear();
}
}  // namespace
