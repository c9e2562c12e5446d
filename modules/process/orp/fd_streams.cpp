/*
 * Carries bytes between standard streams and raw descriptors. Output goes through write_all, which
 * loops over short writes while a guard holds SIGPIPE back on the calling thread. Input is fetched
 * a block at a time by underflow, which first slides the last consumed characters in front of the
 * new block. A failed descriptor shows up to the stream as a short count or as end of file.
 */
#include "orp/fd_streams.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orp {
namespace {
// Blocks SIGPIPE on this thread for one write and swallows the one that
// write raised, leaving a SIGPIPE that was already pending untouched.
class sigpipe_guard {
public:
    sigpipe_guard() {
        sigemptyset(&mPipe);
        sigaddset(&mPipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        mWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &mPipe, &mOld);
    }
    ~sigpipe_guard() {
        // A SIGPIPE from write is sent to the writing thread, so it is pending here and must be
        // consumed before the old mask returns, or it would be delivered at that moment. The zero
        // timeout keeps this from waiting.
        if (mBroken && !mWasPending) {
            timespec const zero = {0, 0};
            while (sigtimedwait(&mPipe, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
    }
    void broken() { mBroken = true; }

private:
    sigset_t mPipe;
    sigset_t mOld;
    bool mWasPending = false;
    bool mBroken = false;
};
}  // namespace

long write_all(int fd, char const* data, long count) {
    sigpipe_guard guard;
    long done = 0;
    while (done < count) {
        ssize_t const put = write(fd, data + done, static_cast<size_t>(count - done));
        if (put < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) guard.broken();
            break;
        }
        done += put;
    }
    return done;
}

std::streamsize fdoutbuf::xsputn(char const* data, std::streamsize count) { return write_all(mFd, data, count); }

fdoutbuf::int_type fdoutbuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    char const byte = traits_type::to_char_type(c);
    return write_all(mFd, &byte, 1) == 1 ? c : traits_type::eof();
}

fdinbuf::fdinbuf(int fd) : mFd(fd) {
    setg(mBuffer + put_back, mBuffer + put_back, mBuffer + put_back);
}

fdinbuf::int_type fdinbuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());

    // After 10 consumed characters min(10, 4) keeps 4 and they move to offsets 0 to 3; on the
    // first call all pointers are equal and kept is 0.
    long const kept = std::min<long>(gptr() - eback(), put_back);
    std::memmove(mBuffer + put_back - kept, gptr() - kept, static_cast<size_t>(kept));

    ssize_t got;
    do {
        got = mFd < 0 ? -1 : read(mFd, mBuffer + put_back, block);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();

    setg(mBuffer + put_back - kept, mBuffer + put_back, mBuffer + put_back + got);
    return traits_type::to_int_type(*gptr());
}
}  // namespace orp
