/*
 * Controls the terminal through ioctl and termios on standard input, and through escape sequences
 * printed to standard output. getch and kbhit each hold a raw_input for one call, so the previous
 * mode is back between calls. echo, by contrast, changes a setting that stays.
 */
#include "library/conio.hpp"

#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace tn_impl::conio {
namespace {
// Switches standard input to unbuffered, silent reading while it lives and
// puts back the settings it found, whichever way the scope is left.
class raw_input {
public:
    raw_input() noexcept : mSaved(tcgetattr(STDIN_FILENO, &mOriginal) == 0) {
        if (!mSaved) return;
        termios raw = mOriginal;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    ~raw_input() {
        if (mSaved) tcsetattr(STDIN_FILENO, TCSANOW, &mOriginal);
    }
    raw_input(raw_input const&) = delete;
    raw_input& operator=(raw_input const&) = delete;

private:
    // Declared before mSaved because members are initialized in this order: the initializer of
    // mSaved fills mOriginal, and the braces would otherwise wipe the settings just read.
    termios mOriginal{};
    bool mSaved;
};

bool window_size(winsize& size) { return ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0; }
}  // namespace

int terminal_width() {
    winsize size{};
    return window_size(size) ? size.ws_col : 0;
}

int terminal_height() {
    winsize size{};
    // A window of 24 rows gives 23; the ws_row test keeps a reported 0 from becoming -1.
    return window_size(size) && size.ws_row > 0 ? size.ws_row - 1 : 0;
}

// The sequence takes the row first: x = 4, y = 2 sends 3;5.
void gotoxy(int x, int y) {
    // Widened so that the 1-based position of the largest int does not overflow.
    std::printf("\033[%lld;%lldf", static_cast<long long>(y) + 1, static_cast<long long>(x) + 1);
}

void echo(bool on) {
    termios attributes{};
    if (tcgetattr(STDIN_FILENO, &attributes) != 0) return;
    if (on)
        attributes.c_lflag |= ECHO;
    else
        attributes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &attributes);
}

void cursor(bool show) { std::printf(show ? "\033[?25h" : "\033[?25l"); }

void clrscr() { std::printf("\033[2J\033[0;0f"); }

int getch() {
    raw_input const raw;
    return std::getchar();
}

bool kbhit() {
    // In line mode select would report input only after a finished line; raw mode makes a single
    // key count.
    raw_input const raw;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    timeval no_wait{0, 0};
    if (select(STDIN_FILENO + 1, &readable, nullptr, nullptr, &no_wait) < 0) return false;
    return FD_ISSET(STDIN_FILENO, &readable);
}
}  // namespace tn_impl::conio
