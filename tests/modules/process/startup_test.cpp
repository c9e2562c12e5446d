// Starting programs: descriptors, the program search, failed starts.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "child_support.hpp"
#include "orp/error.hpp"

namespace {
using namespace orp_test;
using perms = std::filesystem::perms;

// What the child wrote on its standard output, or the start's error text.
std::string outcome(orp_impl::process_startup const& startup) {
    // Success and failure both come back as text, so a table row needs one expected string. The
    // output is read to its end before the wait, because a child that filled the pipe would block
    // and never exit.
    try {
        auto child = start(startup);
        std::string text = read_all(child->members->out_stream);
        orp_impl::wait_for(*child->members);
        return text;
    } catch (orp::runtime_error const& error) {
        return error.what();
    }
}

std::string exec_failed(int code) { return std::string("Runtime Error: child exec failed: ") + std::strerror(code); }

// Sets or unsets PATH for one scope.
class path_override {
public:
    // The old value is copied into a string before the change, since setenv may invalidate the
    // pointer from getenv. No value removes PATH, which is a different case from setting it to an
    // empty string.
    explicit path_override(std::optional<std::string> const& value) {
        if (char const* old = std::getenv("PATH")) mOld = old;
        if (value)
            setenv("PATH", value->c_str(), 1);
        else
            unsetenv("PATH");
    }
    ~path_override() {
        if (mOld)
            setenv("PATH", mOld->c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    // Empty if PATH was not set, in which case the destructor removes it again.
    std::optional<std::string> mOld;
};

using StartTest = child_test;

TEST_F(StartTest, ProgramSearch) {
    scratch dir;
    dir.write("no_exec", "echo never\n", perms::owner_read | perms::owner_write);
    // No "#!": the kernel refuses it and the shell runs it, arguments after it.
    dir.write("script", "echo from-script \"$@\"\n", perms::owner_all);
    std::string const long_dir = "/" + std::string(1030, 'x');
    // Taken before any row replaces PATH, so that the rows using it see the real one.
    std::string const host_path = std::getenv("PATH");

    struct row {
        std::vector<std::string> command;
        std::optional<std::string> path;
        std::string work_dir;
        std::string expected;
    };
    // A name with a slash skips the search, which is why the script runs although PATH is empty
    // there. A missing working directory gives ENOENT even though sh itself can be found.
    std::vector<row> const rows = {
        {{"no-such-program-here"}, host_path, ".", exec_failed(ENOENT)},
        {{"no_exec"}, dir.path(), ".", exec_failed(EACCES)},
        // A refused directory entry does not stop the search, and is the error when nothing else is found.
        {{"no_exec"}, dir.path() + ":/bin", ".", exec_failed(EACCES)},
        {{"script", "a", "b c"}, dir.path(), ".", "from-script a b c\n"},
        {{dir.path() + "/script", "x"}, "", ".", "from-script x\n"},
        // Without PATH: the working directory first, then /bin and /usr/bin.
        {{"script"}, std::nullopt, dir.path(), "from-script\n"},
        {{"sh", "-c", "echo found"}, std::nullopt, dir.path(), "found\n"},
        // Too long to join is skipped, not fatal.
        {{"script"}, long_dir + ":" + dir.path(), ".", "from-script\n"},
        {{"sh", "-c", "echo never"}, host_path, dir.path() + "/missing", exec_failed(ENOENT)},
        {{""}, host_path, ".", exec_failed(ENOENT)},
        {{}, host_path, ".", exec_failed(ENOENT)},
    };
    for (auto const& r : rows) {
        orp_impl::process_startup startup;
        startup.command_line = r.command;
        startup.work_dir = r.work_dir;
        // Changes the environment of the test process, which is where the search looks, and lasts
        // for one row.
        path_override path(r.path);
        EXPECT_EQ(outcome(startup), r.expected) << (r.command.empty() ? "(empty)" : r.command[0]);
    }
}

TEST_F(StartTest, EnvironmentIsExactlyTheConfiguredOne) {
    orp_impl::process_startup startup;
    startup.command_line = {"env"};
    EXPECT_EQ(outcome(startup), "");
    // PATH is not in this list, yet env is still found: the search uses the host's PATH, and the
    // child receives only the configured entries.
    startup.environment = {{"ONE", "1"}};
    EXPECT_EQ(outcome(startup), "ONE=1\n");
}

TEST_F(StartTest, ChildHoldsOnlyItsStandardStreams) {
    int const extra = open("/dev/null", O_RDONLY);  // not close-on-exec
    orp_impl::process_startup startup;
    startup.command_line = {"ls", "/proc/self/fd"};
    auto child = start(startup);
    std::string const listing = read_all(child->members->out_stream);
    EXPECT_EQ(orp_impl::wait_for(*child->members), 0);
    close(extra);
    // 0, 1, 2 and the descriptor of the listing itself.
    EXPECT_EQ(listing, "0\n1\n2\n3\n");
}

TEST_F(StartTest, StartedChildLeavesExactlyThreeDescriptors) {
    int const before = open_descriptors();
    auto child = start(shell("exit 0"));
    // One parent end for each of the three pipes; a higher count would mean that the child's ends
    // were left open here.
    EXPECT_EQ(open_descriptors(), before + 3);
    auto const& info = child->members->info;
    // Without this flag a program started later could inherit the write end of this child's input,
    // and the child would then not see it close.
    for (int fd : {info.stdin_fd, info.stdout_fd, info.stderr_fd}) EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    orp_impl::wait_for(*child->members);

    auto startup = shell("echo out; echo err >&2");
    startup.merge_output = true;
    auto merged = start(startup);
    // The first child is still in scope and keeps its three; the merged one adds only two, having
    // no error pipe.
    EXPECT_EQ(open_descriptors(), before + 3 + 2);
    EXPECT_EQ(merged->members->info.stderr_fd, -1);
    EXPECT_EQ(read_all(merged->members->out_stream), "out\nerr\n");
    // With no descriptor behind it, the error stream must report its end at once instead of
    // blocking.
    EXPECT_EQ(read_all(merged->members->err_stream), "");
    orp_impl::wait_for(*merged->members);
}

TEST_F(StartTest, HostWithoutStandardInput) {
    // The copy is placed at 10 or above so that it takes none of the numbers 0 to 2, and
    // close-on-exec keeps it from the child.
    int const saved = fcntl(0, F_DUPFD_CLOEXEC, 10);
    // The lowest free number is now 0, so a plain pipe call would return it and collide with the
    // child's standard streams.
    close(0);
    {
        auto child = start(shell("read line; echo \"got $line\""));
        auto const& info = child->members->info;
        EXPECT_GT(info.stdin_fd, 2);
        EXPECT_GT(info.stdout_fd, 2);
        EXPECT_GT(info.stderr_fd, 2);
        // Nothing flushes here explicitly, yet the line has to reach the child: it prints only
        // after reading it, and read_all waits for the child's output to end.
        child->members->in_stream << "hello\n";
        EXPECT_EQ(read_all(child->members->out_stream), "got hello\n");
        EXPECT_EQ(orp_impl::wait_for(*child->members), 0);
    }
    dup2(saved, 0);
    close(saved);
}

TEST(BuilderTest, CommandAndArguments) {
    orp::process_builder builder;
    // With no command set yet, the first argument lands in the program's place, and the later
    // command call replaces just that entry.
    builder.arguments({"first", "second"});
    EXPECT_EQ(builder.startup.command_line, (std::vector<std::string>{"first", "second"}));
    builder.command("prog");
    EXPECT_EQ(builder.startup.command_line, (std::vector<std::string>{"prog", "second"}));
    // The list already has an entry after the program, so this call changes nothing.
    builder.arguments({"ignored"});
    EXPECT_EQ(builder.startup.command_line, (std::vector<std::string>{"prog", "second"}));

    orp::process_builder other;
    // The second command replaces the first, and the arguments are added behind it because only
    // the program was set.
    other.command("a").command("b").arguments({"x"});
    EXPECT_EQ(other.startup.command_line, (std::vector<std::string>{"b", "x"}));
}
}  // namespace
