#include "terminal_input.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <streambuf>

#include "instance/process_context.hpp"
#include "library/conio.hpp"

namespace tn_dbg {
namespace {
// Waits until standard input can be read. False when an interrupt is
// pending or arrives meanwhile: SIGINT is held back until the wait itself
// begins, so one that comes just before the wait still ends it.
bool wait_for_input() {
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
    bool ready = false;
    if ((tn::current_process->sigint_pending.load() & 1U) == 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        ready = ppoll(&input, 1, nullptr, &previous) > 0;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ready;
}

class interruptible_inbuf final : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (!wait_for_input()) return traits_type::eof();
        // An error or the end of input: no character.
        ssize_t const count = ::read(STDIN_FILENO, mBuffer, sizeof mBuffer);
        if (count <= 0) return traits_type::eof();
        setg(mBuffer, mBuffer, mBuffer + count);
        return traits_type::to_int_type(*gptr());
    }

private:
    char mBuffer[4096];
};

interruptible_inbuf input_buffer;
}  // namespace

void install_terminal_input() { std::cin.rdbuf(&input_buffer); }

int read_key() {
    if (input_buffer.in_avail() > 0) return input_buffer.sbumpc();
    while (!tn_impl::conio::kbhit()) ::usleep(10000);
    return tn_impl::conio::getch();
}
}  // namespace tn_dbg
