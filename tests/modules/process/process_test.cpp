// A started child: exit codes, waiting, signals and the pipe streams.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_support.hpp"
#include "orp/reaper.hpp"

namespace {
using namespace orp_test;
using ProcessTest = child_test;

TEST_F(ProcessTest, ExitCodes) {
    struct row {
        char const* script;
        int code;
    };
    row const rows[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"kill -KILL $$", 137},
        {"kill -TERM $$", 143},
        {"ulimit -c 0; kill -SEGV $$", 139},
    };
    for (auto const& r : rows) {
        auto child = start(shell(r.script));
        EXPECT_EQ(orp_impl::wait_for(*child->members), r.code) << r.script;
        // The final state is kept: asking again gives the same answers.
        EXPECT_EQ(orp_impl::wait_for(*child->members), r.code) << r.script;
        EXPECT_TRUE(orp_impl::process_exited(*child->members));
    }
}

TEST_F(ProcessTest, HasExitedAndKill) {
    auto child = start(shell("exec sleep 30"));
    EXPECT_FALSE(orp_impl::process_exited(*child->members));
    orp_impl::terminate_process(*child->members, false);
    EXPECT_EQ(orp_impl::wait_for(*child->members), 143);
    EXPECT_TRUE(orp_impl::process_exited(*child->members));
    // The pid is no longer ours: killing again must not signal anyone.
    orp_impl::terminate_process(*child->members, true);
    EXPECT_EQ(orp_impl::wait_for(*child->members), 143);

    auto forced = start(shell("exec sleep 30"));
    orp_impl::terminate_process(*forced->members, true);
    EXPECT_EQ(orp_impl::wait_for(*forced->members), 137);
}

TEST_F(ProcessTest, StopIsNotFinal) {
    auto child = start(shell("exec sleep 30"));
    kill(child->members->info.pid, SIGSTOP);
    EXPECT_EQ(orp_impl::wait_for(*child->members), 128);
    EXPECT_TRUE(orp_impl::process_exited(*child->members));
    EXPECT_EQ(child->members->exit_code, -1);
    orp_impl::terminate_process(*child->members, true);
    kill(child->members->info.pid, SIGCONT);
    // The stop may still be reported until the kill lands.
    int code = orp_impl::wait_for(*child->members);
    while (code == 128) code = orp_impl::wait_for(*child->members);
    EXPECT_EQ(code, 137);
}

TEST_F(ProcessTest, UnknownChildIsMinusOne) {
    orp_impl::process_info info;
    info.pid = 1;  // never our child
    orp::process stranger(info);
    EXPECT_EQ(orp_impl::wait_for(*stranger.members), -1);
    EXPECT_TRUE(orp_impl::process_exited(*stranger.members));
}

TEST_F(ProcessTest, OutputAndErrorStreams) {
    auto child = start(shell("echo one; echo two >&2; echo three"));
    auto& m = *child->members;
    EXPECT_EQ(orp_impl::wait_for(m), 0);
    // Everything written before the exit is still there.
    std::string line;
    ASSERT_TRUE(std::getline(m.out_stream, line));
    EXPECT_EQ(line, "one");
    EXPECT_EQ(read_all(m.out_stream), "three\n");
    EXPECT_EQ(m.out_stream.get(), EOF);
    EXPECT_TRUE(m.out_stream.eof());
    EXPECT_EQ(read_all(m.err_stream), "two\n");
}

TEST_F(ProcessTest, PutBackSurvivesARefill) {
    auto child = start(shell("head -c 1024 /dev/zero | tr '\\0' a; printf bcd"));
    auto& out = child->members->out_stream;
    std::string block(1024, '\0');
    out.read(block.data(), 1024);
    EXPECT_EQ(out.get(), 'b');
    for (char expected : {'b', 'a', 'a'}) {
        EXPECT_TRUE(out.unget());
        EXPECT_EQ(out.peek(), expected);
    }
    EXPECT_EQ(read_all(out), "aabcd");
    orp_impl::wait_for(*child->members);
}

TEST_F(ProcessTest, WriteToAnEndedChildFailsTheStream) {
    auto child = start(shell("exit 0"));
    EXPECT_EQ(orp_impl::wait_for(*child->members), 0);
    auto& in = child->members->in_stream;
    in << std::string(100000, 'x');
    EXPECT_TRUE(in.bad() || in.fail());
    // Still alive, with no SIGPIPE left pending.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(ProcessTest, LargeWriteArrivesWhole) {
    auto child = start(shell("wc -c"));
    auto& m = *child->members;
    std::thread writer([&] {
        m.in_stream << std::string(1 << 20, 'y');
        close(m.info.stdin_fd);  // let wc see the end
        m.info.stdin_fd = -1;
    });
    std::string const counted = read_all(m.out_stream);
    writer.join();
    EXPECT_EQ(std::stoi(counted), 1 << 20);
    orp_impl::wait_for(m);
}

// Whether pid is still in the process table (running or a zombie).
bool exists(pid_t pid) { return kill(pid, 0) == 0; }

// Polls until `done` holds or a deadline far beyond any normal run passes.
template <typename F>
bool eventually(F done) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_F(ProcessTest, DroppedChildRunsToItsEndAndIsReaped) {
    scratch dir;
    std::string const mark = dir.path() + "/done";
    pid_t pid;
    {
        // It ends only after the drop closed its input.
        auto child = start(shell("cat; echo finished > " + mark));
        pid = child->members->info.pid;
    }
    ASSERT_TRUE(eventually([&] { return orp_impl::dropped_pending() == 0; }));
    EXPECT_FALSE(exists(pid));
    std::ifstream done(mark);
    std::string text;
    EXPECT_TRUE(std::getline(done, text) && text == "finished");
}

TEST_F(ProcessTest, ManyDroppedChildrenLeaveNoZombie) {
    // Dropped while running, after reading their output, and after a kill.
    std::vector<pid_t> pids;
    for (int i = 0; i < 100; ++i) {
        auto running = start(shell("exec cat"));
        pids.push_back(running->members->info.pid);
        auto read = start(shell("echo out; exec cat"));
        std::string line;
        std::getline(read->members->out_stream, line);
        EXPECT_EQ(line, "out");
        pids.push_back(read->members->info.pid);
        auto killed = start(shell("exec sleep 30"));
        orp_impl::terminate_process(*killed->members, i % 2 == 0);
        pids.push_back(killed->members->info.pid);
    }
    ASSERT_TRUE(eventually([&] { return orp_impl::dropped_pending() == 0; }));
    for (pid_t pid : pids) EXPECT_FALSE(exists(pid)) << pid;
    EXPECT_TRUE(zombie_children().empty());
}

TEST_F(ProcessTest, HeldChildKeepsItsCodeWhileOthersAreReaped) {
    auto held = start(shell("exit 9"));
    siginfo_t state = {};
    // Ended, and left waitable.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(held->members->info.pid), &state, WEXITED | WNOWAIT), 0);
    for (int i = 0; i < 20; ++i) start(shell("exit 0"));
    ASSERT_TRUE(eventually([] { return orp_impl::dropped_pending() == 0; }));
    EXPECT_EQ(orp_impl::wait_for(*held->members), 9);
}

// SIGALRM without SA_RESTART interrupts blocking calls with EINTR.
class interrupting_timer {
public:
    interrupting_timer() {
        struct sigaction action = {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGALRM, &action, &mOld);
        itimerval every = {{0, 20000}, {0, 20000}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    ~interrupting_timer() {
        itimerval off = {};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &mOld, nullptr);
    }

private:
    struct sigaction mOld;
};

TEST_F(ProcessTest, InterruptedReadAndWaitGoOn) {
    interrupting_timer timer;
    auto child = start(shell("sleep 0.2; echo late; sleep 0.2; exit 4"));
    EXPECT_EQ(read_all(child->members->out_stream), "late\n");
    EXPECT_EQ(orp_impl::wait_for(*child->members), 4);

    // These children end only when told to, once a wait was interrupted.
    auto waited = start(shell("read line; exit 5"));
    int interruptions = 0;
    auto count = [&] {
        if (++interruptions == 1) waited->members->in_stream << "end" << std::endl;
        return false;
    };
    EXPECT_EQ(orp_impl::wait_for(*waited->members, count), 5);
    EXPECT_GT(interruptions, 0);
    // A caller may give up on an interruption, and wait again later.
    auto again = start(shell("read line; exit 6"));
    EXPECT_EQ(orp_impl::wait_for(*again->members, [] { return true; }), -1);
    again->members->in_stream << "end" << std::endl;
    EXPECT_EQ(orp_impl::wait_for(*again->members), 6);
}

// An interrupt that came before the wait began (no signal arrives during
// it) still ends the wait, and a child that has ended is reported although
// the wait had to be asked to give up first.
TEST_F(ProcessTest, GivingUpIsAskedBeforeTheWaitSleeps) {
    auto child = start(shell("read line; exit 7"));
    int asked = 0;
    EXPECT_EQ(orp_impl::wait_for(*child->members, [&] { return ++asked == 1; }), -1);
    EXPECT_EQ(asked, 1);
    child->members->in_stream << "end" << std::endl;
    EXPECT_EQ(orp_impl::wait_for(*child->members, [] { return false; }), 7);
}
}  // namespace
