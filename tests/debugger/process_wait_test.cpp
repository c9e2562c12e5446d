// Ctrl+C on the terminal ends a run that waits for a child process.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "debugger_run.hpp"

namespace {
using namespace tn_dbg_test;

// Ends the child whose pid the script left in the file, when the test ends.
class child_killer {
public:
    explicit child_killer(scratch_dir const& dir) : mDir(dir) {}
    ~child_killer() {
        std::string const pid = mDir.read("child.pid");
        if (!pid.empty()) kill(std::stoi(pid), SIGKILL);
    }

private:
    scratch_dir const& mDir;
};

TEST(ProcessWait, CtrlCEndsAWaitForAChild) {
    scratch_dir dir;
    // The child ignores the terminal's interrupt (it says so once it does)
    // and outlives any test, so only the wait can end early; it leaves its
    // pid for the test to end it.
    dir.write("s.tn",
              "import process\n"
              "var child = process.exec(\"sh\", {\"-c\", \"trap '' INT; echo $$ >child.pid; echo ready; exec sleep 3600\"})\n"
              "child.out().getline()\n"
              "system.out.println(\"waiting\")\n"
              "child.wait()\n"
              "system.out.println(\"not reached\")\n");
    child_killer const killer(dir);
    terminal_session session(dir, {"-s", "-i", TN_PROCESS_MODULE_DIR, "s.tn"});
    ASSERT_NE(session.wait_for("> "), "");
    session.type("run\r");
    ASSERT_NE(session.wait_for("waiting\r\n"), "");
    session.type("\x03");
    EXPECT_NE(session.wait_for("Keyboard Interrupt (Ctrl+C Received)\r\n\r\nThe interpreter instance has exited "
                               "normally with exit code 0, up to Tms.\r\n> "),
              "");
    session.type("quit\r");
    EXPECT_EQ(session.wait_exit(), 0);
}
}  // namespace
