// The console namespace on a pseudo-terminal: window size, cursor output,
// echo, key reading, and the terminal settings put back afterwards.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "library_test_support.hpp"
#include "test_time.hpp"
#include "value/value.hpp"

namespace library_test {
namespace {
using namespace tn_impl;

// Runs the console calls in a child process on a pseudo-terminal and judges them from the parent.
// The child compares terminal settings around its calls and sends name=value lines through one
// pipe; a byte on a second pipe asks the parent to type a key into the master side. Meanwhile the
// parent collects the raw screen output, so both the reported results and the exact escape
// sequences can be checked. A second test repeats some calls with /dev/null as standard input.
bool same_settings(termios const& a, termios const& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

termios settings() {
    termios t{};
    tcgetattr(STDIN_FILENO, &t);
    return t;
}

// Runs on the terminal's side; asks for a key through `request` and returns
// its findings as name=value lines.
std::string console_session(int request) {
    std::ostringstream report;
    report << "width=" << call(console_ext, "terminal_width").to_string() << '\n';
    report << "height=" << call(console_ext, "terminal_height").to_string() << '\n';
    // Baseline for the idle and final comparisons, taken while echo is still on.
    termios const initial = settings();

    // The arguments are column then row, counted from zero, while the sequence sent has row first
    // and counts from one: (5, 2) becomes "3;6" and (0, 0) becomes "1;1".
    call(console_ext, "gotoxy", {any(tn::numeric(5)), any(tn::numeric(2))});
    call(console_ext, "gotoxy", {any(tn::numeric(0)), any(tn::numeric(0))});
    call(console_ext, "cursor", {any(false)});
    call(console_ext, "cursor", {any(true)});
    call(console_ext, "clrscr");
    std::fflush(stdout);

    // No key can be waiting yet, because the parent types only after the request byte.
    report << "idle_kbhit=" << call(console_ext, "kbhit").to_string() << '\n';
    report << "idle_restored=" << same_settings(settings(), initial) << '\n';
    call(console_ext, "echo", {any(false)});
    // The stream prints a plain bool as 1 or 0, while to_string() gives "true" or "false"; the
    // expected table therefore mixes both forms.
    report << "echo_off=" << ((settings().c_lflag & ECHO) == 0) << '\n';
    call(console_ext, "echo", {any(true)});
    report << "echo_on=" << ((settings().c_lflag & ECHO) != 0) << '\n';

    // With echo off, a key is waited for and read; echo stays off after.
    call(console_ext, "echo", {any(false)});
    // A second baseline with echo off: reading a key must return to this state, not to the initial
    // one.
    termios const silent = settings();
    (void)!::write(request, "k", 1);
    bool hit = false;
    auto const deadline = std::chrono::steady_clock::now() + tn_test::scaled(std::chrono::seconds(30));
    // The key passes through the pipe, the parent and the terminal, so it arrives after an unknown
    // delay and has to be polled for.
    while (!hit && std::chrono::steady_clock::now() < deadline) {
        hit = call(console_ext, "kbhit").const_val<bool>();
        if (!hit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    report << "kbhit=" << hit << '\n';
    // The kbhit that saw the key must have left it in place for this call to return.
    report << "getch=" << call(console_ext, "getch").to_string() << '\n';
    report << "key_restored=" << same_settings(settings(), silent) << '\n';
    call(console_ext, "echo", {any(true)});
    report << "final_restored=" << same_settings(settings(), initial) << '\n';
    return report.str();
}

std::map<std::string, std::string> parse_report(std::string const& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '='; a line without one is skipped, and a repeated name keeps its
        // last value.
        auto const eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

TEST(Console, PseudoTerminal) {
    tn_impl::init_extensions();
    int request[2], report[2];
    ASSERT_EQ(::pipe(request), 0);
    ASSERT_EQ(::pipe(report), 0);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    // Output still buffered at the fork would be copied into the child and flushed onto the
    // terminal under test.
    std::fflush(nullptr);
    pid_t const pid = ::forkpty(&master, nullptr, nullptr, &size);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(request[0]);
        ::close(report[0]);
        std::string const findings = console_session(request[1]);
        // _exit does not flush stdio buffers, so pending screen output has to go out here.
        std::fflush(stdout);
        (void)!::write(report[1], findings.data(), findings.size());
        ::_exit(0);
    }
    ::close(request[1]);
    ::close(report[1]);

    // Reads the terminal's output and the report until the report ends;
    // types the key when the session asks for it.
    std::string screen, findings;
    pollfd fds[3] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}, {request[0], POLLIN, 0}};
    bool report_open = true;
    auto const deadline = std::chrono::steady_clock::now() + tn_test::scaled(std::chrono::seconds(60));
    while (report_open && std::chrono::steady_clock::now() < deadline) {
        // The short timeout brings the loop back to its deadline check even when nothing arrives.
        if (::poll(fds, 3, 100) <= 0) continue;
        char buffer[512];
        if (fds[0].revents & POLLIN) {
            ssize_t const got = ::read(master, buffer, sizeof buffer);
            if (got > 0) screen.append(buffer, static_cast<std::size_t>(got));
        }
        // A closed pipe may signal only POLLHUP; the read that then returns 0 marks the end of the
        // report.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            ssize_t const got = ::read(report[0], buffer, sizeof buffer);
            if (got > 0)
                findings.append(buffer, static_cast<std::size_t>(got));
            else
                report_open = false;
        }
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            if (::read(request[0], buffer, 1) == 1) (void)!::write(master, "k", 1);
            // poll ignores a negative descriptor. Left in place, the closed request pipe would
            // wake every later poll at once.
            fds[2].fd = -1;
        }
    }
    // What is left of the output once the session has ended.
    for (;;) {
        pollfd rest{master, POLLIN, 0};
        if (::poll(&rest, 1, 200) <= 0) break;
        char buffer[512];
        ssize_t const got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        screen.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    ::close(request[0]);
    ::close(report[0]);

    std::map<std::string, std::string> const r = parse_report(findings);
    // Whole maps are compared, so a missing or extra line fails too. The height is 23 for a window
    // of 24 rows.
    std::map<std::string, std::string> const expected = {
        {"width", "80"},      {"height", "23"}, {"idle_kbhit", "false"}, {"idle_restored", "1"},
        {"echo_off", "1"},    {"echo_on", "1"}, {"kbhit", "1"},          {"getch", "k"},
        {"key_restored", "1"}, {"final_restored", "1"},
    };
    EXPECT_EQ(r, expected) << findings;
    EXPECT_NE(screen.find("\033[3;6f\033[1;1f\033[?25l\033[?25h\033[2J\033[0;0f"), std::string::npos) << screen;
    // Echo was off when the key came: the key never reached the screen.
    EXPECT_EQ(screen.find('k'), std::string::npos) << screen;
}

TEST(Console, WithoutATerminal) {
    int const status = in_child([] {
        int const null = ::open("/dev/null", O_RDONLY);
        // 10 marks a failed setup and cannot be confused with the checks below, whose weights 1, 2
        // and 4 add up to at most 7.
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0) return 10;
        // Clears an end-of-file or error flag left on stdin, which could otherwise answer the read
        // before the new descriptor is tried.
        std::clearerr(stdin);
        int failed = 0;
        // End of input: the character with every bit set.
        failed += call(console_ext, "getch").const_val<char>() == static_cast<char>(0xFF) ? 0 : 1;
        failed += call(console_ext, "terminal_width").const_val<tn::numeric>() == tn::numeric(0) ? 0 : 2;
        failed += call(console_ext, "terminal_height").const_val<tn::numeric>() == tn::numeric(0) ? 0 : 4;
        call(console_ext, "echo", {any(false)});
        return failed;
    });
    EXPECT_EQ(status, 0);
}
}  // namespace
}  // namespace library_test
