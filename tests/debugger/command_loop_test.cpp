// The command loop at the top level: words, refusals, the breakpoint
// commands without a running script, the error log and the end of input.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

class CommandLoop : public ::testing::Test {
protected:
    CommandLoop() { dir.write("a.tn", "system.out.println(\"hi\")\n"); }
    // Puts the given options first and the script last, as the command line requires. With -s
    // there is no banner, so the output starts at the first prompt.
    outcome commands(std::string const& input, std::vector<std::string> options = {}) {
        options.insert(options.end(), {"-s", "a.tn"});
        return run_debugger(dir, options, input);
    }
    scratch_dir dir;
};

TEST_F(CommandLoop, WordsAndRefusalsAtTheTopLevel) {
    struct reply {
        char const* line;
        char const* out;
        char const* err;
    };
    // A line that starts with a space or tab is ignored, even " next", and names are
    // case-sensitive. Spaces before an argument are dropped, but optimizer keeps those after it,
    // so "o  off " is refused as "off ". Without a running script print refuses on standard
    // output, while next, s, continue and bt use standard error. Removing an unknown breakpoint is
    // silent.
    reply const cases[] = {
        {"", "", ""},
        {" next", "", ""},
        {"\t", "", ""},
        {"foo", "Undefined command: \"foo\". Try \"help\".\n", ""},
        {"Next", "Undefined command: \"Next\". Try \"help\".\n", ""},
        {"next", "", "Runtime Error: Please launch a interpreter instance first.\n"},
        {"s", "", "Runtime Error: Please launch a interpreter instance first.\n"},
        {"continue", "", "Runtime Error: Please launch a interpreter instance first.\n"},
        {"bt", "", "Runtime Error: Please launch a interpreter instance first.\n"},
        {"print 1", "Runtime Error: Please launch a interpreter instance first.\n", ""},
        {"optimizer On", "Invalid option: \"On\". Use \"on\" or \"off\".\n", ""},
        {"o  off ", "Invalid option: \"off \". Use \"on\" or \"off\".\n", ""},
        {"optimizer off", "", ""},
        {"break", "Invalid option: \"\"\n", ""},
        {"break 99999999999999999999999", "Invalid option: \"99999999999999999999999\"\n", ""},
        {"break foo bar", "Invalid option: \"foo bar\"\n", ""},
        {"rmbreak 7", "", ""},
    };
    for (reply const& at : cases) {
        outcome const result = commands(std::string(at.line) + "\n");
        // The second prompt is the one that meets the end of input, so each reply stands between
        // two prompts.
        EXPECT_EQ(result.out, std::string("> ") + at.out + "> ") << at.line;
        EXPECT_EQ(result.err, at.err) << at.line;
        EXPECT_EQ(result.status, 0) << at.line;
    }
}

TEST_F(CommandLoop, HelpTable) {
    outcome const result = commands("h\n");
    // The whole output is compared, so a new command or a changed description needs the same
    // change here.
    EXPECT_EQ(result.out,
              "> Command           Shortcut    Function\n"
              "\n"
              "quit                     q    Exit the debugger\n"
              "help                     h    Show help infomation\n"
              "next                     n    Execute next statement\n"
              "step                     s    Execute next statement and step into function\n"
              "continue                 c    Continue execute program until next breakpint gets hit\n"
              "backtrace               bt    Show stack backtrace\n"
              "break [line|function]    b    Set breakpoint at specific line or function\n"
              "lsbreak                 lb    List all breakpoints\n"
              "rmbreak [id]            rb    Remove specific breakpoint\n"
              "print [expression]       p    Evaluate the value of expression\n"
              "optimizer [on|off]       o    Turn on or turn off the optimizer\n"
              "run <...>                r    Run program with specific arguments\n"
              "\n"
              "> ");
}

TEST_F(CommandLoop, BreakpointsWithoutARunningScript) {
    // Spaces after a line number are accepted, and a repeated place gets a new id. Function names
    // stay pending as no script is running. Lists go from the newest id to the oldest, and
    // removing 2 and 4 leaves 3 and 1 with their ids.
    outcome const result = commands(
        "break 12\n"
        "b   12  \n"
        "break foo\n"
        "break foo\n"
        "lsbreak\n"
        "rmbreak 2\n"
        "rb 4\n"
        "lb\n"
        "rmbreak x\n");
    // Commands without output leave their prompts side by side: the three in a row belong to
    // "rmbreak 2", "rb 4" and "lb", the last two to "rmbreak x" and the end of input.
    EXPECT_EQ(result.out,
              "> Breakpoint 1 has been set.\n"
              "> Breakpoint 2 has been set.\n"
              "> Breakpoint 3 pending.\n"
              "> Breakpoint 4 pending.\n"
              "> ID\tBreakpoint\n\n"
              "4\t\"foo\"(pending)\n"
              "3\t\"foo\"(pending)\n"
              "2\tline 12\n"
              "1\tline 12\n"
              "> > > ID\tBreakpoint\n\n"
              "3\t\"foo\"(pending)\n"
              "1\tline 12\n"
              "> > ");
    // The text of the exception that std::stoul raises for "x".
    EXPECT_EQ(result.err, "stoul\n");
}

TEST_F(CommandLoop, EachTopLevelErrorIsOneLogLine) {
    dir.write("log.txt", "earlier\n");
    outcome const result = commands("next\nrmbreak x\nquit\n", {"-l", "log.txt"});
    EXPECT_EQ(result.status, 0);
    // The earlier content is gone. Each error has a line end here, unlike a start-up error in the
    // log.
    EXPECT_EQ(dir.read("log.txt"), "Runtime Error: Please launch a interpreter instance first.\nstoul\n");

    outcome const unwritable = commands("next\n", {"-l", "no/such/dir/log.txt"});
    EXPECT_EQ(unwritable.err, "Write log failed.\nRuntime Error: Please launch a interpreter instance first.\n");
}

TEST_F(CommandLoop, EndOfInputEndsTheProgram) {
    // With or without a last line end.
    for (char const* input : {"", "help", "next\n"}) {
        outcome const result = commands(input);
        EXPECT_EQ(result.status, 0) << input;
    }
    outcome const quit = commands("quit\nhelp\n");
    // A single prompt shows that the help after quit was not carried out.
    EXPECT_EQ(quit.out, "> ");
    EXPECT_EQ(quit.status, 0);
}
}  // namespace
