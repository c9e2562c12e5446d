// Stops on line breakpoints, stepping through the top level, evaluation at a
// stop, command errors at a stop and symbol maps.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

// Five top-level statements, with b becoming 2 and c becoming 20, serve as the ground for most of
// the stops here. A stop comes before its statement runs, so the output of a println on the
// stopped line appears after the following command's prompt. The debugger gets its commands as one
// block, and stdout is compared in full, prompts included. Commands that print nothing therefore
// show as two prompts in a row.
constexpr char script[] =
    "var a = 1\n"
    "var b = a + 1\n"
    "system.out.println(b)\n"
    "var c = b * 10\n"
    "system.out.println(c)\n";

class Stepping : public ::testing::Test {
protected:
    // The script is in place before a test body starts, so a test writes just the extra files it
    // needs, such as a symbol map or a package.
    Stepping() { dir.write("s.tn", script); }
    outcome debug(std::string const& input, std::vector<std::string> options = {}) {
        options.insert(options.end(), {"-s", "s.tn"});
        return run_debugger(dir, options, input);
    }
    scratch_dir dir;
};

TEST_F(Stepping, ContinueRunsToTheNextBreakpoint) {
    outcome const result = debug("break 2\nbreak 5\nrun\ncontinue\ncontinue\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> Breakpoint 2 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = a + 1\n"
                              "> 2\n"
                              "\nHit breakpoint, at \"s.tn\", line 5\n5\tsystem.out.println(c)\n"
                              "> 20\n" + normal_end + "> ");
    EXPECT_EQ(result.err, "");
}

TEST_F(Stepping, RemovedLineBreakpointsNoLongerStop) {
    // The second run has no line breakpoint left and runs through.
    outcome const result = debug("break 2\nbreak 5\nrmbreak 1\nrun\ncontinue\nrmbreak 2\nrun\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> Breakpoint 2 has been set.\n> > ") +
                              compiled + "2\n\nHit breakpoint, at \"s.tn\", line 5\n5\tsystem.out.println(c)\n"
                              "> 20\n" + normal_end + "> > " + compiled + "2\n20\n" + normal_end + "> ");
}

TEST_F(Stepping, NextAndStepStopAtEveryStatement) {
    // The short forms b, n and s are mixed with the full names. With no script function to enter,
    // s moves on like n, and a println shows its output just ahead of the next statement's line.
    // The last next runs off the end and finishes the run.
    outcome const result = debug("b 2\nrun\nn\ns\nnext\nnext\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = a + 1\n"
                              "> 3\tsystem.out.println(b)\n"
                              "> 2\n4\tvar c = b * 10\n"
                              "> 5\tsystem.out.println(c)\n"
                              "> 20\n" + normal_end + "> ");
}

TEST_F(Stepping, PrintAtAStop) {
    outcome const result = debug("break 4\nrun\nprint b\np a + b\nprint c\nprint b +\nprint {a, b}\ncontinue\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "2\n\nHit breakpoint, at \"s.tn\", line 4\n4\tvar c = b * 10\n"
                              "> 2\n"
                              "> 3\n"
                              "> Evaluation Failed: Runtime Error: Use of undefined variable \"c\".\n"
                              "> Evaluation Failed: Runtime Error: Unsupported operator operations(Add).\n"
                              "> {1, 2}\n"
                              "> 20\n" + normal_end + "> ");
}

TEST_F(Stepping, BreakpointsAndStepsOutliveARun) {
    // The second run stops on the same line; stepping starts afresh.
    outcome const result = debug("break 3\nrun\nnext\ncontinue\nrun\ncontinue\n");
    std::string const stop = "\nHit breakpoint, at \"s.tn\", line 3\n3\tsystem.out.println(b)\n";
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled + stop + "> 2\n" +
                              "4\tvar c = b * 10\n> 20\n" + normal_end + "> " + compiled + stop + "> 2\n20\n" +
                              normal_end + "> ");
}

TEST_F(Stepping, CommandErrorAtAStopEndsTheRunAtThatStatement) {
    struct failing_command {
        char const* line;
        char const* message;
    };
    // The four cases fail for different reasons: an unknown name, a value that is no function, a
    // native function and an id that is no number. The last message is the bare text of the
    // exception from std::stoul, which depends on the standard library.
    failing_command const cases[] = {
        {"break nope", "Runtime Error: Use of undefined variable \"nope\"."},
        {"break a", "Runtime Error: Debugger just can break at specific line or function."},
        {"break system.exit", "Runtime Error: Debugger can not break at TNI function."},
        {"rmbreak x", "stoul"},
    };
    for (failing_command const& at : cases) {
        // lsbreak shows that the prompt is back and breakpoint 1 is kept after the run has ended.
        outcome const result = debug(std::string("break 2\nrun\n") + at.line + "\nlsbreak\n", {"-l", "log.txt"});
        std::string const located = std::string("File \"s.tn\", line 2: ") + at.message + "\n>\tvar b = a + 1\n";
        EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                                  "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = a + 1\n"
                                  "> > ID\tBreakpoint\n\n1\tline 2\n> ")
            << at.line;
        EXPECT_EQ(result.err, failed + located + "\n") << at.line;
        // The directory is shared by all cases, yet the log must hold the current case's message
        // alone, without the failed heading.
        EXPECT_EQ(dir.read("log.txt"), located + "\n") << at.line;
    }
}

TEST_F(Stepping, ImportedPackagesNeverStop) {
    dir.write("pkg.tnp", "package pkg\nvar one = 1\nvar two = 2\n");
    dir.write("main.tn", "import pkg\nsystem.out.println(pkg.two)\n");
    // Line 2 of the package runs first, but only the script's line 2 stops.
    outcome const result = run_debugger(dir, {"-s", "main.tn"}, "break 2\nbreak 3\nrun\nnext\n");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> Breakpoint 2 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"main.tn\", line 2\n2\tsystem.out.println(pkg.two)\n"
                              "> 2\n" + normal_end + "> ");
}

TEST_F(Stepping, QuitAtAStopAsksFirst) {
    // The first quit is declined with n, and print a still answers 1, so the stop was kept. The
    // second is confirmed with y, which ends the run with its report before the debugger exits.
    outcome const kept = debug("break 2\nrun\nquit\nn\nprint a\nquit\ny\n");
    EXPECT_EQ(kept.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                            "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = a + 1\n"
                            "> An interpreter instance is running, do you really want to quit?\n"
                            "Press (y) to confirm or press any other key to cancel.\n"
                            // The rest of the line after the key is an empty command.
                            "> > 1\n"
                            "> An interpreter instance is running, do you really want to quit?\n"
                            "Press (y) to confirm or press any other key to cancel.\n" +
                            normal_end);
    EXPECT_EQ(kept.status, 0);
}

TEST_F(Stepping, EndOfInputAtAStopEndsTheProgram) {
    // The last command has no line end and is still carried out. Unlike quit, the end of input
    // asks no question and prints no end report, and the exit status is 0.
    outcome const result = debug("break 2\nrun\nprint a");
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"s.tn\", line 2\n2\tvar b = a + 1\n> 1\n> ");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(Stepping, SymbolMapGivesSourceFileLinesAndTexts) {
    // Compiled line 1 has no source line; lines 2 to 5 come from source lines
    // 3 to 6, the last compiled and the last source line included.
    dir.write("s.tsym",
              "#$tSYM/1.0(source.tnx):-,2,3,4,5\n"
              "# header of the source\n"
              "let a = 1\n"
              "let b = a + 1\n"
              "show b\n"
              "let c = b * 10\n"
              "show c\n");
    outcome const result = debug("break 1\nbreak 3\nrun\nnext\nnext\nnext\nnext\n", {"-g", "s.tsym"});
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> Breakpoint 2 has been set.\n> ") + compiled +
                              "\nHit breakpoint, at \"source.tnx\", line 3\n3\tlet b = a + 1\n"
                              "> 4\tshow b\n"
                              "> 2\n5\tlet c = b * 10\n"
                              "> 6\tshow c\n"
                              "> 20\n" + normal_end + "> ");
}

TEST_F(Stepping, SymbolMapLastLinesTakeBreakpoints) {
    dir.write("s.tsym",
              "#$tSYM/1.0(source.tnx):-,0,1,2,3\n"
              "let a = 1\n"
              "let b = a + 1\n"
              "show b\n"
              "let c = b * 10\n");
    // Compiled line 5, the last, maps to source line 4, the last.
    outcome const result = debug("break 4\nrun\ncontinue\n", {"-g", "s.tsym"});
    EXPECT_EQ(result.out, std::string("> Breakpoint 1 has been set.\n> ") + compiled +
                              "2\n\nHit breakpoint, at \"source.tnx\", line 4\n4\tlet c = b * 10\n"
                              "> 20\n" + normal_end + "> ");
}
}  // namespace
