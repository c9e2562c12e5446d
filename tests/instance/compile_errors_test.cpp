// Errors of the statement grammar and of the built-in globals, each with
// the position the program reports it at. Every case is a whole script
// compiled and run in a fresh context as the file "case.tn".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance_test_support.hpp"

namespace instance_test {
namespace {
std::string compile_text(std::string const& message) { return tn::compile_error(message).what(); }
std::string runtime_text(std::string const& message) { return tn::runtime_error(message).what(); }

struct error_case {
    char const* source;
    std::size_t line;
    char const* code;  // the source text of that line
    std::string message;
};

TEST(ScriptErrors, LocatedAtTheirLine) {
    std::vector<error_case> const cases = {
        // The translator.
        {"var a = 1\nend\n", 2, "end", compile_text("Hanging end statement.")},
        // A body line's compile-time step fails at that line ...
        {"block\n  var v = 1\n  constant c = v\nend\n", 3, "constant c = v",
         runtime_text("Wrong grammar for constant variable definition(3).")},
        // ... while the body's translation fails at the block's first line.
        {"namespace ns\n  var a = 1\n  block\n  end\nend\n", 1, "namespace ns",
         compile_text("Unexpected statement in namespace definition.")},
        {"namespace ns\n  system.out.println(1)\nend\n", 1, "namespace ns",
         compile_text("Unexpected statement in namespace definition.")},
        // Imports, packages, namespaces and using lines.
        {"import greet.message\n", 1, "import greet.message",
         compile_text("Wrong grammar for import statement, expect <package name>")},
        {"import 1 + 2 as x\n", 1, "import 1 + 2 as x",
         compile_text("Wrong grammar for import-as statement, expect <package name> or <package name>.<namespace "
                      "id>...")},
        {"package 1\n", 1, "package 1", compile_text("Wrong grammar for package statement, expect <package name>")},
        {"package first\npackage second\n", 2, "package second", compile_text("Redefinition of package: first")},
        {"namespace a.b\nend\n", 1, "namespace a.b",
         compile_text("Wrong grammar for namespace statement, expect <namespace name>")},
        {"using 1\n", 1, "using 1", compile_text("Only support involve namespace.")},
        {"var v = 1\nusing v\n", 2, "using v", runtime_text("Only support involve namespace.")},
        // Built-in names are declared in the global scope.
        {"var range = 1\n", 1, "var range = 1", runtime_text("Redefinition of variable \"range\".")},
        {"import system\n", 1, "import system", runtime_text("Redefinition of variable \"system\".")},
        // The built-in values.
        {"var x = integer.size\n", 1, "var x = integer.size", runtime_text("Type doesn't have extension field.")},
        {"var x = number.no_such_member\n", 1, "var x = number.no_such_member",
         runtime_text("Use of undefined variable \"no_such_member\".")},
        {"var r = range()\n", 1, "var r = range()",
         runtime_text("Wrong size of the arguments. Expected 1, 2 or 3, provided 0")},
        {"var r = range(1, 2, 3, 4)\n", 1, "var r = range(1, 2, 3, 4)",
         runtime_text("Wrong size of the arguments. Expected 1, 2 or 3, provided 4")},
        {"var r = range(\"a\")\n", 1, "var r = range(\"a\")",
         runtime_text("Invalid Argument. At 1. Expected tn::numeric, provided tn::string")},
        {"var a = 1\nswap(a, 1)\n", 2, "swap(a, 1)", qel::error("E000J").what()},
        {"var a = 1\nswap(a, range)\n", 2, "swap(a, range)", qel::error("E000J").what()},
        {"var b = is_a(1, number)\n", 1, "var b = is_a(1, number)",
         runtime_text("Invalid Argument. At 1. Expected tn::type_id, provided tn::numeric")},
    };
    for (error_case const& c : cases) {
        context_holder holder;
        EXPECT_EQ(holder.run(c.source).second, located("case.tn", c.line, c.code, c.message)) << c.source;
    }
}

TEST(ScriptErrors, UnlocatedWhenTheFileEndsInsideABlock) {
    context_holder holder;
    EXPECT_EQ(holder.run("block\n  block\n  end\n").second, compile_text("Lack of the \"end\" signal."));
}

// Statements translated before the failing line stay in the list; nothing runs.
TEST(ScriptErrors, TheFirstFailingLineEndsTheCompile) {
    context_holder holder;
    auto const [out, error] = holder.run("system.out.println(1)\nend\nend\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(error, located("case.tn", 2, "end", compile_text("Hanging end statement.")));
    EXPECT_EQ(holder.instance().statements.size(), 1U);
}
}  // namespace
}  // namespace instance_test
