// Stepping into and over script function calls, the backtrace, and
// breakpoints on functions: pending names that bind at the definition and
// function values evaluated at a stop.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

constexpr char script[] =
    "function add(a, b)\n"
    "    var s = a + b\n"
    "    return s\n"
    "end\n"
    "var x = add(1, 2)\n"
    "system.out.println(x)\n"
    "var y = add(x, 4)\n"
    "system.out.println(y)\n";

// A stop shows the statement's text without its indentation.
constexpr char entered[] = "\nHit breakpoint, at \"s.tn\", line 1, function add(a, b)\n2\tvar s = a + b\n";

class Functions : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp and keeps the test body from running, so s.tn is written
        // only where the probe script works.
        if (!language_runs("function f(a)\n    return a\nend\nf(1)\n")) GTEST_SKIP() << "needs script functions";
        dir.write("s.tn", script);
    }
    outcome debug(std::string const& input, std::vector<std::string> options = {}) {
        // The vector is a by-value copy, so adding the script option after the caller's options
        // does not change the caller's list.
        options.insert(options.end(), {"-s", "s.tn"});
        return run_debugger(dir, options, input);
    }
    scratch_dir dir;
};

TEST_F(Functions, StepEntersTheCallAndNextReturnsToTheCaller) {
    outcome const result = debug("break 5\nrun\nstep\nbt\nnext\nnext\nbacktrace\ncontinue\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 5\n5\tvar x = add(1, 2)\n"
                              "> 2\tvar s = a + b\n"
                              "> function add(a, b)\nfunction main()\n"
                              "> 3\treturn s\n"
                              "> 6\tsystem.out.println(x)\n"
                              "> function main()\n"
                              "> 3\n7\n" + normal_end + "> ");
    EXPECT_EQ(result.err, "");
}

TEST_F(Functions, NextRunsCallsThroughTheirBreakpoints) {
    // The breakpoint inside add is passed over by next, and hit again once
    // continue lets the script run.
    outcome const result = debug("break 5\nbreak 2\nrun\nnext\nnext\ncontinue\ncontinue\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> Breakpoint 2 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 5\n5\tvar x = add(1, 2)\n"
                              "> 6\tsystem.out.println(x)\n"
                              "> 3\n7\tvar y = add(x, 4)\n"
                              "> \nHit breakpoint, at \"s.tn\", line 2\n2\tvar s = a + b\n"
                              "> 7\n" + normal_end + "> ");
}

TEST_F(Functions, PendingNameBindsAtTheDefinitionAndAgainNextRun) {
    outcome const result = debug(
        "break add\n"
        "run\n"
        "lsbreak\n"
        "continue\n"
        "continue\n"
        "lsbreak\n"
        "run\n"
        "rmbreak 1\n"
        "continue\n"
        "run\n");
    std::string const listed = "ID\tBreakpoint\n\n1\tline 1, function add(a, b)\n";
    // After the run the listing shows the quoted name again instead of a line, and in that state
    // the second run can bind it anew.
    std::string const pending = "ID\tBreakpoint\n\n1\t\"add\"(pending)\n";
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 pending.\n> ") + compiled + entered + "> " + listed + "> 3\n" +
                              entered + "> 7\n" + normal_end + "> " + pending +
                              // Bound again in the next run; removing it clears the function's flag at once.
                              "> " + compiled + entered + "> > 3\n7\n" + normal_end +
                              // Gone for good.
                              "> " + compiled + "3\n7\n" + normal_end + "> ");
    EXPECT_EQ(result.err, "");
}

TEST_F(Functions, BreakpointOnAnEvaluatedFunctionOutlivesItsRun) {
    outcome const result = debug("break 5\nrun\nbreak add\ncontinue\ncontinue\ncontinue\nlsbreak\nrun\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 5\n5\tvar x = add(1, 2)\n"
                              "> Breakpoint 2 has been set.\n> " + entered + "> 3\n" + entered + "> 7\n" +
                              normal_end +
                              // Listed with the line it had; the next run's add is another function.
                              "> ID\tBreakpoint\n\n2\tline 1, function add(a, b)\n1\tline 5\n"
                              "> " + compiled + "\nHit breakpoint, at \"s.tn\", line 5\n5\tvar x = add(1, 2)\n> ");
}

TEST_F(Functions, NativeFunctionRefusedAtAStop) {
    outcome const result = debug("break 6\nrun\nbreak system.out.println\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 6\n6\tsystem.out.println(x)\n> > ");
    EXPECT_EQ(result.err, std::string(failed) +
                              "File \"s.tn\", line 6: Runtime Error: Debugger can not break at TNI function.\n"
                              ">\tsystem.out.println(x)\n\n");
}
}  // namespace
