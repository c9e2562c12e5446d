/*
 * Runs the debugger as a child process and collects what it prints, through three pipes or on a
 * pseudo-terminal. Both ways start the child with exec_debugger and can end it with reap, which
 * kills it once a deadline has passed. run_debugger does all of this in one call. A terminal
 * session instead keeps the child, the terminal and the unread text between calls, and wait_for
 * takes its results out of that text. Run times are masked before a caller sees the output, so it
 * can be compared exactly.
 */
#include "debugger_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <thread>

namespace tn_dbg_test {
namespace {
using clock_type = std::chrono::steady_clock;
constexpr auto run_limit = tn_test::scaled(std::chrono::seconds(60));

// The pointers lead into the given strings, which must stay alive and unchanged until execv. The
// closing null ends the list.
std::vector<char*> argv_of(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

[[noreturn]] void exec_debugger(scratch_dir const& dir, std::vector<std::string> const& arguments) {
    std::vector<std::string> all{TN_DBG_PROGRAM};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The directory changes before execv, so a relative program path would be looked up inside the
    // scratch directory.
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<char*> argv = argv_of(all);
    execv(argv[0], argv.data());
    // _exit skips the exit handlers and stream buffers that the fork copied from the test process.
    _exit(127);
}

int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    // A child killed by SIGKILL, number 9, gives -1009, outside the 0 to 255 of exit statuses.
    return -1000 - WTERMSIG(wait_status);
}

// Waits for the child until the deadline, then kills it. The child's peak
// resident memory goes to `peak_kb` when given.
int reap(pid_t child, clock_type::time_point deadline, long* peak_kb = nullptr) {
    int wait_status = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 as long as the child runs.
    while (wait4(child, &wait_status, WNOHANG, &usage) == 0) {
        if (clock_type::now() > deadline) {
            kill(child, SIGKILL);
            // Waits without WNOHANG, so the killed child is collected and its usage is filled in.
            wait4(child, &wait_status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
    return status_of(wait_status);
}
}  // namespace

scratch_dir::scratch_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tn_dbg_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

scratch_dir::~scratch_dir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

void scratch_dir::write(std::string const& name, std::string const& text) const {
    std::ofstream(mPath / name, std::ios::binary) << text;
}

std::string scratch_dir::read(std::string const& name) const {
    std::ifstream in(mPath / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool scratch_dir::exists(std::string const& name) const { return std::filesystem::exists(mPath / name); }

outcome run_debugger(scratch_dir const& dir, std::vector<std::string> const& arguments, std::string const& input) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe failed");
    pid_t const child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The child must drop its copy of in[1] too, or its standard input would never reach the
        // end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        exec_debugger(dir, arguments);
    }
    // The parent gives up the child's ends. If it kept out[1] or err[1], reading would not see the
    // end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A write to a child that has already ended then fails with an error instead of ending the
    // test process. The setting stays in force for the whole process.
    signal(SIGPIPE, SIG_IGN);

    outcome result{};
    std::size_t written = 0;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from[2] = {out[0], err[0]};
    std::string* into[2] = {&result.out, &result.err};
    auto const deadline = clock_type::now() + run_limit;
    // Serves both outputs in turn, so a child that fills one pipe is not left waiting while the
    // other is read.
    while ((from[0] >= 0 || from[1] >= 0) && clock_type::now() < deadline) {
        // poll skips negative descriptors and leaves their revents at 0, so closed streams need no
        // special case. Its 100 ms limit lets the loop check the deadline again.
        pollfd watched[3] = {{from[0], POLLIN, 0}, {from[1], POLLIN, 0}, {to_child, POLLOUT, 0}};
        if (poll(watched, 3, 100) < 0 && errno != EINTR) break;
        for (int stream = 0; stream < 2; ++stream) {
            // A hang-up is reported here too; read then returns 0 and the stream is closed.
            if (watched[stream].revents == 0) continue;
            char buffer[4096];
            ssize_t const count = read(from[stream], buffer, sizeof buffer);
            if (count > 0) {
                into[stream]->append(buffer, static_cast<std::size_t>(count));
            } else {
                close(from[stream]);
                from[stream] = -1;
            }
        }
        if (to_child >= 0 && watched[2].revents != 0) {
            ssize_t const count = write(to_child, input.data() + written, input.size() - written);
            if (count > 0) written += static_cast<std::size_t>(count);
            if (count <= 0 || written == input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    for (int fd : {from[0], from[1], to_child})
        if (fd >= 0) close(fd);
    // Uses the same deadline, so a child still running when the loop timed out is killed at once.
    result.status = reap(child, deadline, &result.peak_kb);
    result.out = without_times(result.out);
    result.err = without_times(result.err);
    return result;
}

bool language_runs(std::string const& script) {
    scratch_dir dir;
    dir.write("probe.tn", script);
    outcome const result = run_debugger(dir, {"-s", "probe.tn"}, "run\n");
    return result.err.empty() && result.out.find("exited normally") != std::string::npos;
}

terminal_session::terminal_session(scratch_dir const& dir, std::vector<std::string> const& arguments) {
    // forkpty returns in both processes: 0 in the child, whose standard streams are the terminal,
    // and the child's id in the parent.
    mChild = forkpty(&mMaster, nullptr, nullptr, nullptr);
    if (mChild < 0) throw std::runtime_error("forkpty failed");
    if (mChild == 0) exec_debugger(dir, arguments);
}

terminal_session::~terminal_session() {
    if (mChild > 0) {
        kill(mChild, SIGKILL);
        waitpid(mChild, nullptr, 0);
    }
    if (mMaster >= 0) close(mMaster);
}

void terminal_session::type(std::string const& keys) {
    if (write(mMaster, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        throw std::runtime_error("typing failed");
}

// Text after the match stays for the next call: with "a> b" pending, waiting for "> " returns "a>
// " and keeps "b". After a timeout the pending text is kept as well.
std::string terminal_session::wait_for(std::string const& text, std::chrono::milliseconds limit) {
    auto const deadline = clock_type::now() + limit;
    for (;;) {
        std::size_t const found = mPending.find(text);
        if (found != std::string::npos) {
            std::string seen = mPending.substr(0, found + text.size());
            mPending.erase(0, found + text.size());
            return seen;
        }
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
        if (left.count() <= 0) return {};
        pollfd watched{mMaster, POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t const count = read(mMaster, buffer, sizeof buffer);
        if (count <= 0) return {};
        // Masks the joined text, because a time may be split between two reads: "up to 1" and
        // "2ms." match only together. Text already masked does not match again.
        mPending = without_times(mPending.append(buffer, static_cast<std::size_t>(count)));
    }
}

int terminal_session::wait_exit(std::chrono::milliseconds limit) {
    int const status = reap(mChild, clock_type::now() + limit);
    // The child has been collected, so the destructor must not signal its id, which the system may
    // give to another process.
    mChild = -1;
    return status;
}

std::string without_times(std::string text) {
    static std::regex const times("up to [0-9]+ms\\.");
    return std::regex_replace(text, times, "up to Tms.");
}
}  // namespace tn_dbg_test
