// Ctrl+C on the terminal ends a run that waits for a child process.
#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

TEST(ProcessWait, CtrlCEndsAWaitForAChild) {
    scratch_dir dir;
    // The child ignores the terminal's interrupt, so only the wait can end early.
    dir.write("s.tn",
              "import process\n"
              "var child = process.exec(\"sh\", {\"-c\", \"trap '' INT; sleep 5\"})\n"
              "system.out.println(\"waiting\")\n"
              "child.wait()\n"
              "system.out.println(\"not reached\")\n");
    terminal_session session(dir, {"-s", "-i", TN_PROCESS_MODULE_DIR, "s.tn"});
    ASSERT_NE(session.wait_for("> "), "");
    session.type("run\r");
    ASSERT_NE(session.wait_for("waiting\r\n"), "");
    session.type("\x03");
    EXPECT_NE(session.wait_for("Keyboard Interrupt (Ctrl+C Received)\r\n\r\nThe interpreter instance has exited "
                               "normally with exit code 0, up to Tms.\r\n> ",
                               std::chrono::seconds(3)),
              "");
    session.type("quit\r");
    EXPECT_EQ(session.wait_exit(), 0);
}
}  // namespace
