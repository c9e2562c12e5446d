/*
 * Starts a program with fork and exec and learns through a close-on-exec report pipe whether that
 * worked. create_process binds the streams; create_process_impl then prepares the plan, forks and
 * reads the report. End of file is taken as success, since a successful exec closes the write end,
 * while a whole int is the child's errno and becomes an exception once the child is reaped. On
 * failure the pipes made here are closed again; on success the child's ends are closed and the
 * parent's go into info.
 */
#include "orp/startup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "orp/error.hpp"
#include "orp/program_search.hpp"

namespace orp_impl {
namespace {
// Moves a descriptor that landed on 0, 1 or 2 (the host started with one of
// them closed) above them, so the child's dup2 onto 0-2 cannot clobber it.
bool lift_above_standard(int& fd) {
    if (fd > 2) return true;
    int const moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // The low descriptor is closed even when the duplication failed; fd is then -1, which
    // close_pipe skips while it still closes the other end.
    close(fd);
    fd = moved;
    return moved >= 0;
}

bool make_pipe(pipe_pair& pair) {
    if (pipe2(pair, O_CLOEXEC) != 0) return false;
    if (lift_above_standard(pair[0]) && lift_above_standard(pair[1])) return true;
    orp::close_pipe(pair);
    return false;
}

void restartable_write_error(int fd, int code) {
    // An int is far below PIPE_BUF, so a write to the pipe is all or nothing and only an
    // interruption needs a retry.
    while (write(fd, &code, sizeof code) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void exit_with_error(int fd) {
    restartable_write_error(fd, errno);
    close(fd);
    // _exit skips the exit handlers and the unflushed stream buffers that the child inherited as
    // copies from the host.
    _exit(-1);
}

void close_range_from(unsigned first, unsigned last, long open_max) {
    // A report descriptor of 3 makes the lower range 3 to 2, which is empty and must not reach the
    // system call.
    if (first > last) return;
    if (syscall(SYS_close_range, first, last, 0) == 0) return;
    // The fallback stops at open_max, as counting up to ~0U would take billions of calls.
    for (long fd = first; fd <= static_cast<long>(last) && fd < open_max; ++fd) close(static_cast<int>(fd));
}

// The child's side: only system calls from here on.
[[noreturn]] void child_proc(process_startup const& startup, pipe_pair const& in, pipe_pair const& out,
                             pipe_pair const& err, int report, exec_plan& plan, long open_max) {
    // Every default action back, and no signal blocked by the host's thread.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // exec resets caught signals by itself but keeps ignored ones ignored, so a host that ignores
    // SIGPIPE would pass that on to the program.
    signal(SIGPIPE, SIG_DFL);

    // Pipes made here lie above 2, so no dup2 overwrites the source of the next one. The copies
    // lack close-on-exec and therefore survive the exec.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(startup.merge_output ? out[1] : err[1], 2);

    // Nothing of the host but the three streams and the report descriptor.
    close_range_from(3, static_cast<unsigned>(report) - 1, open_max);
    close_range_from(static_cast<unsigned>(report) + 1, ~0U, open_max);

    if (chdir(startup.work_dir.c_str()) != 0) exit_with_error(report);
    orp_execvpe(plan);
    exit_with_error(report);
}

void create_process_impl(process_startup const& startup, process_info& info, pipe_pair& in, pipe_pair& out,
                         pipe_pair& err) {
    exec_plan plan;
    prepare_exec(startup, plan);
    long const open_max = sysconf(_SC_OPEN_MAX);

    pipe_pair report = {-1, -1};
    if (!make_pipe(report)) orp::throw_ex<orp::runtime_error>("unable to create communication pipe");

    pid_t const pid = fork();
    if (pid < 0) {
        orp::close_pipe(report);
        orp::throw_ex<orp::runtime_error>("unable to fork subprocess");
    }
    if (pid == 0) child_proc(startup, in, out, err, report[1], plan, open_max);

    // The parent has to drop its own write end, or the read below would never see end of file
    // after a successful exec.
    close(report[1]);
    int code = 0;
    long const got = read_fully(report[0], &code, sizeof code);
    // Saved at once, because close may overwrite errno before the message is built.
    int const read_error = errno;
    close(report[0]);
    if (got == 0) {
        info.pid = pid;
        return;
    }
    if (got != static_cast<long>(sizeof code)) {
        // The child's state is unknown: make sure it is gone.
        kill(pid, SIGKILL);
    }
    // Each failed start comes through here. A child that reported exits by itself and any other
    // was just killed, so the wait ends and leaves no zombie.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<long>(sizeof code))
        orp::throw_ex<orp::runtime_error>(std::string("child exec failed: ") + std::strerror(code));
    // A partial report sets no errno of its own, so EIO is shown for it.
    orp::throw_ex<orp::runtime_error>(std::string("read failed: ") + std::strerror(got < 0 ? read_error : EIO));
}
}  // namespace

bool redirect_or_pipe(redirect_info const& redirect, pipe_pair& pair) {
    if (redirect.fd == -1) return make_pipe(pair);
    // With the descriptor in both ends, child_proc can use in[0] or out[1] without knowing whether
    // a pipe was made.
    pair[0] = pair[1] = redirect.fd;
    return true;
}

long read_fully(int fd, void* buffer, unsigned long size) {
    auto* const bytes = static_cast<char*>(buffer);
    unsigned long done = 0;
    while (done < size) {
        ssize_t const got = read(fd, bytes + done, size - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // An error after some data still gives -1, so the bytes already in the buffer go
            // uncounted.
            return -1;
        }
        done += static_cast<unsigned long>(got);
    }
    return static_cast<long>(done);
}

void create_process(process_startup const& startup, process_info& info) {
    pipe_pair in = {-1, -1}, out = {-1, -1}, err = {-1, -1};
    // Only the pipes made here are closed here; redirected descriptors belong to the caller.
    auto close_made = [&] {
        if (startup.stdin_redirect.fd == -1) orp::close_pipe(in);
        if (startup.stdout_redirect.fd == -1) orp::close_pipe(out);
        if (startup.stderr_redirect.fd == -1) orp::close_pipe(err);
    };
    if (!redirect_or_pipe(startup.stdin_redirect, in)) orp::throw_ex<orp::runtime_error>("unable to bind stdin");
    if (!redirect_or_pipe(startup.stdout_redirect, out)) {
        close_made();
        orp::throw_ex<orp::runtime_error>("unable to bind stdout");
    }
    // With merge_output a stderr redirect is ignored and err stays {-1, -1}, which close_pipe
    // passes over.
    if (!startup.merge_output && !redirect_or_pipe(startup.stderr_redirect, err)) {
        close_made();
        orp::throw_ex<orp::runtime_error>("unable to bind stderr");
    }
    try {
        create_process_impl(startup, info, in, out, err);
    } catch (...) {
        close_made();
        throw;
    }
    // The child's ends belong to the child now.
    if (startup.stdin_redirect.fd == -1) close(in[0]);
    // If the parent kept this write end, reading the child's output would never reach end of file.
    if (startup.stdout_redirect.fd == -1) close(out[1]);
    if (!startup.merge_output && startup.stderr_redirect.fd == -1) close(err[1]);
    info.stdin_fd = in[1];
    info.stdout_fd = out[0];
    info.stderr_fd = startup.merge_output ? -1 : err[0];
}
}  // namespace orp_impl

namespace orp {
void close_pipe(orp_impl::pipe_pair& pair) {
    for (int& end : pair) {
        if (end != -1) close(end);
        end = -1;
    }
}

process_builder& process_builder::command(std::string const& name) {
    if (startup.command_line.empty())
        startup.command_line.push_back(name);
    else
        startup.command_line[0] = name;
    return *this;
}

process_builder& process_builder::arguments(std::vector<std::string> const& list) {
    // The name must be set first, or the first argument becomes entry 0 and a later command()
    // replaces it. After command("ls"), arguments({"-l", "-a"}) gives three entries and a further
    // call adds nothing.
    if (startup.command_line.size() <= 1)
        startup.command_line.insert(startup.command_line.end(), list.begin(), list.end());
    return *this;
}
}  // namespace orp
