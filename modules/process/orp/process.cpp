#include "orp/process.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "orp/error.hpp"
#include "orp/pidfd.hpp"
#include "orp/reaper.hpp"

namespace orp {
process::member_holder::member_holder(orp_impl::process_info const& started)
    : info(started), in_stream(started.stdin_fd), out_stream(started.stdout_fd), err_stream(started.stderr_fd) {}

process::member_holder::~member_holder() {
    orp_impl::close_process(info);
    // Nobody can wait for the child any more: it is reaped once it ends.
    if (exit_code < 0) orp_impl::adopt_dropped(info.pid);
}

process process::exec(std::string const& command) { return exec(command, {}); }

process process::exec(std::string const& command, std::vector<std::string> const& argument_list) {
    process_builder builder;
    builder.command(command).arguments(argument_list);
    orp_impl::process_info info;
    orp_impl::create_process(builder.startup, info);
    return process(info);
}
}  // namespace orp

namespace orp_impl {
namespace {
enum class query { poll, block };

// One waitid that leaves the child waitable; -1 with errno on failure.
int peek(pid_t pid, query how, siginfo_t& state) {
    state = {};
    int const options = WEXITED | WSTOPPED | WNOWAIT | (how == query::poll ? WNOHANG : 0);
    return waitid(P_PID, static_cast<id_t>(pid), &state, options);
}

bool is_final(siginfo_t const& state) {
    return state.si_code == CLD_EXITED || state.si_code == CLD_KILLED || state.si_code == CLD_DUMPED;
}

int code_of(siginfo_t const& state) {
    if (state.si_code == CLD_EXITED) return state.si_status;
    if (state.si_code == CLD_STOPPED) return 128;
    return 128 | (state.si_status & 0x7f);
}

// Keeps the final code and removes the child from the process table.
void reap(orp::process::member_holder& child, siginfo_t const& state) {
    child.exit_code = code_of(state);
    while (waitpid(child.info.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}
}  // namespace

namespace {
// Sleeps until the child may have changed state or SIGINT came. SIGINT is
// held back outside the sleep itself, so one that comes just before it still
// ends it; the sleep is bounded too, for a SIGINT another thread takes and
// for a stop, which a pidfd does not report.
void sleep_on_child(int pidfd) {
    constexpr timespec slice{0, 200'000'000};
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    pollfd ended{pidfd, POLLIN, 0};
    ppoll(pidfd >= 0 ? &ended : nullptr, pidfd >= 0 ? 1 : 0, &slice, &previous);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// A wait that `give_up` may end: it is asked before every sleep.
int wait_or_give_up(pid_t pid, std::function<bool()> const& give_up, siginfo_t& state) {
    int const pidfd = open_pidfd(pid);
    int result = -1;
    while (!give_up()) {
        result = peek(pid, query::poll, state);
        if (result == 0 && state.si_pid != 0) break;
        if (result < 0 && errno != EINTR) break;
        result = -1;
        sleep_on_child(pidfd);
    }
    if (pidfd >= 0) close(pidfd);
    return result;
}
}  // namespace

int wait_for(orp::process::member_holder& child, std::function<bool()> const& give_up) {
    if (child.exit_code >= 0) return child.exit_code;
    siginfo_t state;
    if (give_up) {
        if (wait_or_give_up(child.info.pid, give_up, state) < 0) return -1;
    } else {
        while (peek(child.info.pid, query::block, state) < 0) {
            if (errno != EINTR) return -1;
        }
    }
    if (is_final(state)) reap(child, state);
    return code_of(state);
}

bool process_exited(orp::process::member_holder& child) {
    if (child.exit_code >= 0) return true;
    siginfo_t state;
    int result;
    while ((result = peek(child.info.pid, query::poll, state)) < 0 && errno == EINTR) {
    }
    if (result == 0) {
        if (is_final(state)) reap(child, state);
        return state.si_code == CLD_STOPPED || is_final(state);
    }
    if (errno != ECHILD) orp::throw_ex<orp::runtime_error>("should not reach here");

    // Not our child (any more): gone, unless the system reaps children by
    // itself and the process is still there.
    struct sigaction current = {};
    if (sigaction(SIGCHLD, nullptr, &current) != 0) orp::throw_ex<orp::runtime_error>("should not reach here");
    if (current.sa_handler != SIG_IGN) return true;
    struct stat entry;
    std::string const path = "/proc/" + std::to_string(child.info.pid);
    return stat(path.c_str(), &entry) != 0 && errno == ENOENT;
}

void terminate_process(orp::process::member_holder const& child, bool force) {
    if (child.exit_code >= 0 || child.info.pid <= 0) return;
    kill(child.info.pid, force ? SIGKILL : SIGTERM);
}

void close_process(process_info& info) {
    for (int* fd : {&info.stdin_fd, &info.stdout_fd, &info.stderr_fd}) {
        if (*fd != -1) close(*fd);
        *fd = -1;
    }
}
}  // namespace orp_impl
