// A stop inside a fiber: expressions are evaluated in the fiber's scopes,
// with the optimizer on and off, and a function breakpoint names a global
// function, never a function local to the fiber's body.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

// Line 10 runs in the fiber, after its own k and g are bound.
constexpr char script[] =
    "constant k = \"global k\"\n"
    "function g()\n"
    "    return \"global g\"\n"
    "end\n"
    "function body()\n"
    "    var k = \"fiber k\"\n"
    "    function g()\n"
    "        return \"fiber g\"\n"
    "    end\n"
    "    var r = g()\n"
    "    return r\n"
    "end\n"
    "var f = fiber.create(body)\n"
    "f.resume()\n"
    "system.out.println(f.return_value() + \", \" + g())\n";

constexpr char global_g_entered[] = "\nHit breakpoint, at \"s.tn\", line 2, function g()\n3\treturn \"global g\"\n";

class FiberStop : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { dir.write("s.tn", script); }
    // The commands, after "optimizer off" when the parameter says so.
    outcome debug(std::string const& input) {
        std::string const optimizer = GetParam() ? "" : "optimizer off\n";
        return run_debugger(dir, {"-s", "s.tn"}, optimizer + input);
    }
    // The prompts up to the first command's output.
    std::string first_prompt() const { return GetParam() ? "> " : "> > "; }
    scratch_dir dir;
};

TEST_P(FiberStop, PrintSeesTheFiberAndBreakNamesTheGlobalFunction) {
    outcome const result = debug("break 10\nrun\nprint k\nprint g()\nprint k + \"!\"\nbreak g\ncontinue\ncontinue\n");
    EXPECT_EQ(result.out, first_prompt() + "Breakpoint 1 has been set.\n> " + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 10\n10\tvar r = g()\n"
                              "> fiber k\n"
                              "> fiber g\n"
                              "> fiber k!\n"
                              "> Breakpoint 2 has been set.\n"
                              "> " + global_g_entered +
                              "> fiber g, global g\n" + normal_end + "> ");
    EXPECT_EQ(result.err, "");
}

TEST_P(FiberStop, PendingNameBindsOnlyTheGlobalDefinition) {
    outcome const result = debug("break g\nrun\ncontinue\n");
    EXPECT_EQ(result.out, first_prompt() + "Breakpoint 1 pending.\n> " + compiled + global_g_entered +
                              "> fiber g, global g\n" + normal_end + "> ");
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Optimizer, FiberStop, ::testing::Values(true, false),
                         [](::testing::TestParamInfo<bool> const& info) { return info.param ? "On" : "Off"; });
}  // namespace
