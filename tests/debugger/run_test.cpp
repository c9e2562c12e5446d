// The run command: report lines, exit codes, arguments, failures of the
// script, the optimizer switch and runs after runs.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

// Scripts are run under the debugger with a block of commands, and the expected output is pieced
// together from the phase lines in compiled, the script's own prints and the end report built here
// for a given exit code. A run that fails has no end report; its message goes to stderr behind the
// failed heading instead. Declared in this namespace, the function hides the constant of the same
// name that the other tests take from tn_dbg_test, so the code must be passed even when it is 0.
std::string normal_end(int code) {
    return "\nThe interpreter instance has exited normally with exit code " + std::to_string(code) +
           ", up to Tms.\n";
}

class Run : public ::testing::Test {
protected:
    // The script is written before the debugger starts, and a second call in the same test
    // overwrites s.tn.
    outcome debug(std::string const& script, std::string const& input, std::vector<std::string> options = {}) {
        dir.write("s.tn", script);
        options.insert(options.end(), {"-s", "s.tn"});
        return run_debugger(dir, options, input);
    }
    scratch_dir dir;
};

TEST_F(Run, ReportsEachPhaseOnItsOwnLine) {
    outcome const result = debug("system.out.println(\"hello\")\n", "run\n");
    EXPECT_EQ(result.out, std::string("> ") + compiled + "hello\n" + normal_end(0) + "> ");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(Run, ArgumentsReachTheScript) {
    // The script's name comes first in the list, and the double space between a and b makes no
    // empty argument. The plain r afterwards yields {s.tn}, so arguments do not carry over from
    // the run before.
    outcome const result = debug("system.out.println(context.cmd_args)\n", "run a  b\nr\n");
    EXPECT_EQ(result.out, std::string("> ") + compiled + "{s.tn, a, b}\n" + normal_end(0) + "> " + compiled +
                              "{s.tn}\n" + normal_end(0) + "> ");
}

TEST_F(Run, ExitCodeOfTheScriptEndsTheRunNotTheDebugger) {
    outcome const result = debug(
        "system.out.println(\"before\")\n"
        "system.exit(3)\n"
        "system.out.println(\"after\")\n",
        "run\nrun\n");
    // The 3 shows up in the report alone: the debugger itself exits with 0, and the second run
    // gives the same text as the first.
    std::string const once = std::string(compiled) + "before\n" + normal_end(3);
    EXPECT_EQ(result.out, "> " + once + "> " + once + "> ");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// An import from running code swallows the package's failures, but not the
// exit that a package asks for.
TEST_F(Run, ExitInsideAnImportFromRunningCodeEndsTheRun) {
    dir.write("quits.tnp", "package quits\nsystem.exit(3)\n");
    // The missing file yields null and the script goes on, which makes the exit in the package the
    // one thing that can stop "after" from being printed.
    outcome const result = debug(
        "system.out.println(runtime.source_import(context, \"no_such_file.tnp\"))\n"
        "runtime.import(context, \".\", \"quits\")\n"
        "system.out.println(\"after\")\n",
        "run\n");
    EXPECT_EQ(result.out, std::string("> ") + compiled + "null\n" + normal_end(3) + "> ");
    EXPECT_EQ(result.err, "");
}

TEST_F(Run, UncaughtScriptExceptionIsReportedAndLogged) {
    // next comes after the failed run, when no instance is left, and is refused with an error of
    // its own.
    outcome const result = debug("system.getenv(\"TN_DBG_TEST_NO_SUCH_VARIABLE\")\n", "run\nnext\n", {"-l", "log.txt"});
    std::string const error =
        "Fatal Error: Uncaught exception: Environment variable \"TN_DBG_TEST_NO_SUCH_VARIABLE\" is not exist.";
    EXPECT_EQ(result.out, std::string("> ") + compiled + "> > ");
    // The log holds both messages in the order of stderr, but without the failed heading.
    std::string const logged = error + "\nRuntime Error: Please launch a interpreter instance first.\n";
    EXPECT_EQ(result.err, failed + logged);
    EXPECT_EQ(dir.read("log.txt"), logged);
    EXPECT_EQ(result.status, 0);
}

TEST_F(Run, CompileErrorEndsTheRunBeforeLaunching) {
    outcome const result = debug("var = \n", "run\n");
    // The launching line is absent, which shows that the script was not started.
    EXPECT_EQ(result.out, "> Compiling...\n> ");
    // rfind with position 0 matches at the start alone, so this checks the prefix; the wording of
    // the compile error is left open, and the size check below asks just for some text after it.
    EXPECT_EQ(result.err.rfind(failed, 0), 0u) << result.err;
    EXPECT_GT(result.err.size(), std::string(failed).size());
}

TEST_F(Run, RunWhileRunningIsRefused) {
    // Both refusals appear on stdout and leave the stop as it was, so continue still finishes the
    // run with code 0.
    outcome const result = debug("var a = 1\nvar b = 2\n",
                                 "break 2\nrun\nrun\noptimizer off\ncontinue\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = 2\n"
                              "> Runtime Error: Can not run two or more instance at the same time.\n"
                              "> Runtime Error: Can not tuning optimizer while interpreter is running.\n"
                              "> " + normal_end(0) + "> ");
}

TEST_F(Run, OptimizerOffKeepsConstantExpressionsForRunTime) {
    // Folding evaluates the member call while compiling, before the line
    // that rebinds it runs; without folding the call sees the new binding.
    std::string const script =
        "var s = system\n"
        "s.is_platform_linux := s.is_platform_windows\n"
        "system.out.println(system.is_platform_linux())\n";
    outcome const folded = debug(script, "run\n");
    // One session runs the script both ways. With folding off the rebound call gives false;
    // switched on again, the second run gives true. Both values assume a Linux host.
    outcome const plain = debug(script, "optimizer off\nrun\noptimizer on\nrun\n");
    EXPECT_NE(folded.out.find("\ntrue\n"), std::string::npos) << folded.out;
    EXPECT_EQ(plain.out, std::string("> > ") + compiled + "false\n" + normal_end(0) + "> > " + compiled + "true\n" +
                             normal_end(0) + "> ");
}

TEST_F(Run, SecondRunFindsTheLibraryAsTheFirstDid) {
    // The first run rebinds a library member and changes the output
    // precision; the second must see neither.
    outcome const result = debug(
        "system.out.println(1 / 3)\n"
        "system.out.println(system.is_platform_linux())\n"
        "iostream.setprecision(3)\n"
        "var s = system\n"
        "s.is_platform_linux := s.is_platform_windows\n"
        "system.out.println(1 / 3)\n"
        "system.out.println(system.is_platform_linux())\n",
        "optimizer off\nrun\nrun\n");
    // The precision change turns 0.33333333 into 0.333 and the rebinding turns true into false
    // within one run. The optimizer has to be off, since folding would fix the last call to true
    // before the rebinding runs.
    std::string const once = std::string(compiled) + "0.33333333\ntrue\n0.333\nfalse\n" + normal_end(0);
    EXPECT_EQ(result.out, "> > " + once + "> " + once + "> ");
    EXPECT_EQ(result.err, "");
}
// A run that exits inside a function clears its scopes innermost first; each
// finalizer still finds the globals and the built-in names, with the
// optimizer off or on.
TEST_F(Run, ExitInsideAFunctionFinalizesInnermostFirstWithGlobalsBound) {
    outcome const result = debug(
        "var log = \"\"\n"
        "struct Tag\n"
        "    var name = \"\"\n"
        "    function finalize()\n"
        "        log += name + \" \"\n"
        "        system.out.println(\"finalize \" + name + \", log: \" + log)\n"
        "    end\n"
        "end\n"
        "var top = gcnew Tag\n"
        "top->name = \"global\"\n"
        "function inner()\n"
        "    var own = gcnew Tag\n"
        "    own->name = \"function\"\n"
        "    block\n"
        "        var deeper = gcnew Tag\n"
        "        deeper->name = \"block\"\n"
        "        system.exit(3)\n"
        "    end\n"
        "end\n"
        "inner()\n",
        "optimizer off\nrun\noptimizer on\nrun\n");
    // Three Tag objects are alive at the exit, one each in the block, the function and the global
    // scope. Each finalizer appends its name to the global log and prints it, so the growing text
    // proves both the order and that log is still bound for the last one. The space before each
    // line end comes from the separator after the name.
    std::string const once = std::string(compiled) +
                             "finalize block, log: block \n"
                             "finalize function, log: block function \n"
                             "finalize global, log: block function global \n" +
                             normal_end(3);
    EXPECT_EQ(result.out, "> > " + once + "> > " + once + "> ");
    EXPECT_EQ(result.err, "");
}

}  // namespace
