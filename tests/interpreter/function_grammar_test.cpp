// What the grammar of functions, structures and exceptions refuses, located
// at the line it refuses.
#include <gtest/gtest.h>

#include <string>

#include "../instance/instance_test_support.hpp"

namespace {
TEST(FunctionGrammar, RefusedDefinitions) {
    struct Case {
        char const* script;
        char const* error;  // the text after the location
    };
    Case const cases[] = {
        {"function f\nend\n", "Compile Error: Wrong grammar for function definition."},
        {"function f.g(a)\nend\n", "Compile Error: Wrong grammar for function definition, expect function name."},
        {"function f(1)\nend\n", "Compile Error: Unexpected element in function argument list."},
        {"function f(a, a)\nend\n", "Compile Error: Redefinition of function argument."},
        {"function f(a, ...b)\nend\n", "Compile Error: Redefinition of function argument(Multi-define of vargs)."},
        {"function f(...a, b)\nend\n", "Compile Error: Redefinition of function argument(Multi-define of vargs)."},
        {"struct S\n var x = 1\n function m(x)\n end\nend\n",
         "Compile Error: Symbol collision with structure member \"x\"."},
        {"struct S extends T\n function m(parent)\n end\nend\n",
         "Compile Error: Symbol collision with structure member \"parent\"."},
        {"struct S\n if true\n end\nend\n", "Compile Error: Unexpected statement in structure definition."},
        {"struct S\n function m(this)\n end\nend\n", "Runtime Error: Overwrite the default argument \"this\"."},
        {"try\n var x = 1\nend\n", "Compile Error: Wrong grammar for try statement, expect catch statement."},
        {"catch e\n", "Runtime Error: Do not allowed standalone catch statement."},
    };
    for (Case const& c : cases) {
        instance_test::context_holder holder;
        std::string const error = holder.run(c.script).second;
        std::size_t const colon = error.find(": ");
        std::string const message = colon == std::string::npos ? error : error.substr(colon + 2);
        EXPECT_EQ(message.substr(0, message.find('\n')), c.error) << c.script;
    }
}

// Parameters shadow the names of enclosing scopes, also inside a structure
// when the name is only an enclosing function's.
TEST(FunctionGrammar, ParametersOfNestedFunctions) {
    instance_test::context_holder holder;
    auto const [output, error] = holder.run(
        "struct S\n var n = 1\n function m(k)\n  function inner(k)\n   return k\n  end\n  return inner(k + n)\n end\nend\n"
        "system.out.println((new S).m(1))\n");
    EXPECT_EQ(error, "no error");
    EXPECT_EQ(output, "2\n");
}

// Every statement after the first catch line handles the exception; the
// last catch line names it.
TEST(FunctionGrammar, TwoCatchLines) {
    instance_test::context_holder holder;
    auto const [output, error] = holder.run(
        "try\n throw runtime.exception(\"m\")\ncatch first\n system.out.println(\"handler\")\n"
        "catch second\n system.out.println(second.what)\nend\n");
    EXPECT_EQ(error, "no error");
    EXPECT_EQ(output, "handler\nm\n");
}
}  // namespace
