// tn_dbg on a terminal: Ctrl+C at a prompt and during a run (on a worker
// too), and the confirmation a quit asks for while a script runs. The
// terminal echoes what is typed and ends output lines with "\r\n".
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

constexpr char interrupted[] = "Keyboard Interrupt (Ctrl+C Received)\r\n";
constexpr char run_end[] = "\r\nThe interpreter instance has exited normally with exit code 0, up to Tms.\r\n";
std::string const normal_end = std::string(run_end) + "> ";

class Terminal : public ::testing::Test {
protected:
    // Runs a script that prints "looping" and then loops, types Ctrl+C, and
    // expects the run to end as interrupted and the prompt to quit.
    void interrupt_when_looping(std::string const& script) {
        dir.write("s.tn", script);
        terminal_session session(dir, {"-s", "s.tn"});
        ASSERT_NE(session.wait_for("> "), "");
        session.type("run\r");
        ASSERT_NE(session.wait_for("looping\r\n"), "");
        session.type("\x03");
        EXPECT_NE(session.wait_for(std::string(interrupted) + normal_end), "");
        session.type("quit\r");
        EXPECT_EQ(session.wait_exit(), 0);
    }

    scratch_dir dir;
};

TEST_F(Terminal, CtrlCAtThePromptGivesTheNextPrompt) {
    dir.write("s.tn", "system.out.println(\"ran\")\n");
    terminal_session session(dir, {"-s", "s.tn"});
    ASSERT_NE(session.wait_for("> "), "");
    session.type("\x03");
    EXPECT_NE(session.wait_for(std::string(interrupted) + "> "), "");
    // The loop goes on as before.
    session.type("run\r");
    EXPECT_NE(session.wait_for("ran\r\n" + normal_end), "");
    session.type("quit\r");
    EXPECT_EQ(session.wait_exit(), 0);
}

TEST_F(Terminal, CtrlCEndsARunBlockedOnInput) {
    dir.write("s.tn", "var line = system.in.getline()\nsystem.out.println(\"got \" + line)\n");
    terminal_session session(dir, {"-s", "s.tn"});
    ASSERT_NE(session.wait_for("> "), "");
    session.type("run\r");
    ASSERT_NE(session.wait_for("Launching new interpreter instance...\r\n"), "");
    session.type("\x03");
    EXPECT_NE(session.wait_for(std::string(interrupted) + normal_end), "");
    // Standard input reads on after the interrupt.
    session.type("run\r");
    ASSERT_NE(session.wait_for("Launching new interpreter instance...\r\n"), "");
    session.type("typed\r");
    EXPECT_NE(session.wait_for("got typed\r\n" + normal_end), "");
}

TEST_F(Terminal, CtrlCEndsALongRunningScript) {
    if (!language_runs("while false\nend\n")) GTEST_SKIP() << "needs while loops in the language";
    interrupt_when_looping("system.out.println(\"looping\")\nwhile true\nend\n");
}

// A script function that runtime.wait_for gives a worker runs under a context
// of its own: the interrupt reaches it there, before or after its limit.
TEST_F(Terminal, CtrlCEndsAScriptFunctionLoopingOnAWorker) {
    for (char const* limit : {"600000", "10"}) {
        SCOPED_TRACE(limit);
        interrupt_when_looping(std::string("function spin()\n"
                                           "    system.out.println(\"looping\")\n"
                                           "    while true\n"
                                           "    end\n"
                                           "end\n"
                                           "runtime.wait_for(") +
                               limit + ", spin, {})\n");
    }
}

TEST_F(Terminal, CtrlCAtAStopEndsTheRun) {
    dir.write("s.tn", "var a = 1\nvar b = 2\n");
    terminal_session session(dir, {"-s", "s.tn"});
    session.type("break 2\r");
    session.type("run\r");
    ASSERT_NE(session.wait_for("2\tvar b = 2\r\n> "), "");
    session.type("\x03");
    EXPECT_NE(session.wait_for(std::string(interrupted) + normal_end), "");
}

TEST_F(Terminal, QuitDuringARunAsksForOneKey) {
    dir.write("s.tn", "var a = 1\nvar b = 2\n");
    terminal_session session(dir, {"-s", "s.tn"});
    session.type("break 2\r");
    session.type("run\r");
    ASSERT_NE(session.wait_for("2\tvar b = 2\r\n> "), "");
    std::string const question =
        "An interpreter instance is running, do you really want to quit?\r\n"
        "Press (y) to confirm or press any other key to cancel.\r\n";
    session.type("quit\r");
    ASSERT_NE(session.wait_for(question), "");
    // One key, no line end: anything but y keeps the stop.
    session.type("n");
    ASSERT_NE(session.wait_for("> "), "");
    session.type("print a\r");
    EXPECT_NE(session.wait_for("1\r\n> "), "");
    session.type("q\r");
    ASSERT_NE(session.wait_for(question), "");
    session.type("Y");
    EXPECT_NE(session.wait_for(run_end), "");
    EXPECT_EQ(session.wait_exit(), 0);
}
}  // namespace
