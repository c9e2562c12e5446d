// A namespace declared inside a block, a loop, a function, a method or
// another namespace, after any kind of declaration, and used in every way:
// each script prints the same with the optimizer on and off. The compiler's
// scopes are storages of the same stack that the run then uses at the same
// heights, so a name the folder looked up in one (and did not fold) must
// not reach a slot of the scope that runs there later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance_test_support.hpp"

namespace {
using instance_test::context_holder;
using instance_test::temp_dir;

// Top-level declarations every case may use: a structure whose members share
// the namespace's names (a slot read in the wrong scope shows as 99 or
// "S0.f"), a package for `using`. Nothing here opens a scope when it runs:
// one that binds a name would close under a new activation and so hide a
// compiled name that reaches the next scope opened at its height.
char const* const prelude =
    "struct S0\n"
    "    var x = 99\n"
    "    function f()\n"
    "        return \"S0.f\"\n"
    "    end\n"
    "end\n"
    "import u\n";

char const* const namespace_n =
    "namespace N\n"
    "    var x = 5\n"
    "    constant k = 4\n"
    "    function f()\n"
    "        return 7\n"
    "    end\n"
    "    namespace M\n"
    "        var y = 8\n"
    "    end\n"
    "end\n";

struct declaration {
    char const* name;
    char const* text;
};

// What comes before the namespace in its block.
std::vector<declaration> const declarations = {
    {"none", ""},
    {"var", "var a = 1\n"},
    {"link", "link l = 2\n"},
    {"constant", "constant c = 3\n"},
    {"function", "function g()\n    return 1\nend\n"},
    {"struct", "struct T\n    var a = 1\nend\n"},
    {"import", "import p\n"},
    {"using", "using u\n"},
    {"namespace", "namespace P\n    var p = 1\nend\n"},
    {"object", "var b = new S0\n"},
};

struct use {
    char const* name;
    // Definitions first, then the expression whose value is printed.
    char const* setup;
    char const* expression;
    char const* expected;
    // Whether a namespace body can hold the setup.
    bool definitions_only;
};

std::vector<use> const uses = {
    {"read", "", "N.x", "5", true},
    {"write", "N.x = N.x + 1\n", "N.x", "6", false},
    {"call", "", "N.f()", "7", true},
    {"constant", "", "N.k", "4", true},
    {"nested", "", "N.M.y", "8", true},
    {"value", "var n = N\n", "n.x + n.f()", "12", true},
    {"using", "using N\n", "x + f() + M.y", "20", true},
    {"using_nested", "using N.M\n", "y", "8", true},
};

struct block {
    char const* name;
    // The block around a body ("@"); the body runs `runs` times.
    char const* text;
    int runs;
    // The body is a namespace's, which holds definitions only: the value
    // is defined as `r` there and printed after the namespace as `O.r`.
    bool namespace_body;
};

std::vector<block> const blocks = {
    {"if", "if true\n@end\n", 1, false},
    {"else", "if false\nelse\n@end\n", 1, false},
    {"block", "block\n@end\n", 1, false},
    {"while", "var i = 0\nwhile i < 2\ni = i + 1\n@end\n", 2, false},
    {"loop", "var passes = 0\nloop\npasses = passes + 1\n@until passes >= 2\n", 2, false},
    {"for", "for i = 0, i < 2, ++i\n@end\n", 2, false},
    {"foreach", "foreach e in {1, 2}\n@end\n", 2, false},
    {"try", "try\n@catch e\nend\n", 1, false},
    {"catch", "try\nthrow runtime.exception(\"x\")\ncatch e\n@end\n", 1, false},
    {"switch", "switch 1\ncase 1\n@end\nend\n", 1, false},
    {"function", "function run()\n@end\nrun()\n", 1, false},
    {"function_twice", "function run()\n@end\nrun()\nrun()\n", 2, false},
    {"method", "struct H\nfunction m()\n@end\nend\nvar h = new H\nh.m()\nh.m()\n", 2, false},
    {"namespace", "namespace O\n@end\nsystem.out.println(O.r)\n", 1, true},
    {"namespace_in_block", "block\nnamespace O\n@end\nsystem.out.println(O.r)\nend\n", 1, true},
    {"namespace_in_function", "function run()\nnamespace O\n@end\nsystem.out.println(O.r)\nend\nrun()\nrun()\n", 2,
     true},
};

std::string script(block const& where, declaration const& before, use const& how) {
    std::string body = std::string(before.text) + namespace_n + how.setup;
    body += where.namespace_body ? "var r = " + std::string(how.expression) + "\n"
                                 : "system.out.println(" + std::string(how.expression) + ")\n";
    std::string text = prelude;
    std::string const wrapper = where.text;
    std::size_t const at = wrapper.find('@');
    return text + wrapper.substr(0, at) + body + wrapper.substr(at + 1);
}

std::pair<std::string, std::string> run(std::string const& source, std::string const& import_path, bool optimize) {
    context_holder holder(import_path);
    holder.context->compiler->disable_optimizer = !optimize;
    return holder.run(source);
}

TEST(NamespaceScopes, EveryBlockDeclarationAndUsePrintsTheSameWithTheOptimizerOnAndOff) {
    temp_dir packages;
    packages.write("p.tnp", "package p\nvar from = \"p\"\n");
    packages.write("u.tnp", "package u\nvar from_u = \"u\"\n");
    std::size_t cases = 0;
    for (block const& where : blocks) {
        for (declaration const& before : declarations) {
            for (use const& how : uses) {
                if (where.namespace_body && !how.definitions_only) continue;
                std::string const source = script(where, before, how);
                std::string expected;
                for (int i = 0; i < where.runs; ++i) expected += std::string(how.expected) + "\n";
                for (bool const optimize : {true, false}) {
                    auto const [output, error] = run(source, packages.path(), optimize);
                    EXPECT_EQ(error, "no error") << where.name << " / " << before.name << " / " << how.name
                                                 << (optimize ? "" : " (optimizer off)") << "\n"
                                                 << source;
                    EXPECT_EQ(output, expected) << where.name << " / " << before.name << " / " << how.name
                                                << (optimize ? "" : " (optimizer off)") << "\n"
                                                << source;
                }
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 1000u);
}

// `using` of a nested namespace binds its variables and functions, not only
// what is known before the run, and never the compiler's own marker of a
// namespace being defined: also twice in one scope and inside a namespace.
TEST(NamespaceScopes, UsingANestedNamespaceBindsWhatTheRunMade) {
    std::string const source =
        "namespace A\n"
        "    var v = 1\n"
        "    namespace B\n"
        "        var v = 10\n"
        "        constant k = 20\n"
        "        function g()\n"
        "            return \"B.g\"\n"
        "        end\n"
        "    end\n"
        "    namespace C\n"
        "        var w = 30\n"
        "    end\n"
        "end\n"
        "using A.B\n"
        "using A.C\n"
        "system.out.println(v + k + w)\n"
        "system.out.println(g())\n"
        "namespace Z\n"
        "    using A.B\n"
        "    using A.C\n"
        "    var z = v + k + w\n"
        "end\n"
        "system.out.println(Z.z)\n";
    std::string const marker = "__PRAGMA_TN_NAMESPACE_DEFINITION__";
    for (bool const optimize : {true, false}) {
        auto const [output, error] = run(source, "", optimize);
        EXPECT_EQ(error, "no error") << (optimize ? "" : "optimizer off");
        EXPECT_EQ(output, "60\nB.g\n60\n") << (optimize ? "" : "optimizer off");
        auto const read = run(source + "system.out.println(" + marker + ")\n", "", optimize);
        EXPECT_NE(read.second.find("Use of undefined variable \"" + marker + "\"."), std::string::npos) << read.second;
    }
}
}  // namespace
