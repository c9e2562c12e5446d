#include "orp/reaper.hpp"
#include "orp/pidfd.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace orp_impl {
namespace {
// A thread runs while adopted children remain. Each child is watched
// through a pidfd, which turns readable when it ends; past this many (or
// where the system has none) the rest are polled.
constexpr std::size_t max_watched = 256;
constexpr int poll_ms = 50;

// Reaps pid if it has ended or is not ours (any more); false while it runs.
bool reap_if_ended(int pid) {
    int result;
    while ((result = waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    return result != 0;
}

class reaper {
public:
    ~reaper() {
        {
            std::lock_guard<std::mutex> const lock(mLock);
            mStopping = true;
            wake();
        }
        if (mThread.joinable()) mThread.join();
        // What ended by now is reaped; a child still running is left alone.
        for (int pid : mIncoming) reap_if_ended(pid);
        for (auto const& child : mWatched) {
            reap_if_ended(child.pid);
            close(child.fd);
        }
        for (int pid : mPolled) reap_if_ended(pid);
        for (int pid : mUnthreaded) reap_if_ended(pid);
        if (mWake >= 0) close(mWake);
    }

    void adopt(int pid) {
        std::lock_guard<std::mutex> const lock(mLock);
        if (mStopping) return;
        ++mPending;
        if (start_thread()) {
            mIncoming.insert(mIncoming.end(), mUnthreaded.begin(), mUnthreaded.end());
            mUnthreaded.clear();
            mIncoming.push_back(pid);
            wake();
            return;
        }
        // No thread: the children are polled on each adoption.
        mUnthreaded.push_back(pid);
        mPending -= std::erase_if(mUnthreaded, reap_if_ended);
    }

    std::size_t pending() {
        std::lock_guard<std::mutex> const lock(mLock);
        return mPending;
    }

private:
    struct watched {
        int pid;
        int fd;
    };

    // Called with the lock held.
    bool start_thread() {
        if (mThread.joinable()) {
            if (!mFinished) return true;
            mThread.join();  // it has given up the lock for good
        }
        mFinished = false;
        mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (mWake < 0) return false;
        // Every signal stays with the host's threads: an interrupt must still
        // break the host's own waits.
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &old);
        bool started = true;
        try {
            mThread = std::thread([this] { run(); });
        } catch (std::system_error const&) {
            close(mWake);
            mWake = -1;
            started = false;
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return started;
    }

    void wake() const {
        if (mWake < 0) return;
        std::uint64_t const one = 1;
        while (write(mWake, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // Moves adopted children to the watched or polled lists; false to stop.
    bool take_incoming() {
        std::vector<int> incoming;
        {
            std::lock_guard<std::mutex> const lock(mLock);
            if (mStopping) return false;
            incoming.swap(mIncoming);
        }
        for (int pid : incoming) {
            int const fd = mWatched.size() < max_watched ? open_pidfd(pid) : -1;
            if (fd >= 0)
                mWatched.push_back({pid, fd});
            else
                mPolled.push_back(pid);
        }
        return true;
    }

    void run() {
        std::vector<pollfd> fds;
        while (take_incoming()) {
            fds.assign(1, pollfd{mWake, POLLIN, 0});
            for (auto const& child : mWatched) fds.push_back({child.fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), mPolled.empty() ? -1 : poll_ms) < 0 && errno != EINTR) {
                // Without poll every child is asked in turn.
                for (auto& entry : fds) entry.revents = POLLIN;
                std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
            }
            std::uint64_t count;
            while (read(mWake, &count, sizeof count) > 0) {
            }
            std::size_t reaped = 0;
            for (std::size_t i = mWatched.size(); i-- > 0;) {
                if (fds[i + 1].revents == 0 || !reap_if_ended(mWatched[i].pid)) continue;
                close(mWatched[i].fd);
                mWatched[i] = mWatched.back();
                mWatched.pop_back();
                ++reaped;
            }
            reaped += std::erase_if(mPolled, reap_if_ended);
            std::lock_guard<std::mutex> const lock(mLock);
            mPending -= reaped;
            if (mPending == 0 && !mStopping) {
                // Nothing left to watch: the thread ends and gives its descriptor back.
                close(mWake);
                mWake = -1;
                mFinished = true;
                return;
            }
        }
    }

    std::mutex mLock;
    bool mStopping = false;
    bool mFinished = false;  // the thread has ended by itself
    int mWake = -1;
    std::size_t mPending = 0;
    std::vector<int> mIncoming;  // adopted, not yet seen by the thread
    std::vector<watched> mWatched;
    std::vector<int> mPolled;
    std::vector<int> mUnthreaded;  // adopted while no thread could run
    std::thread mThread;
};

reaper& the_reaper() {
    static reaper instance;
    return instance;
}
}  // namespace

void adopt_dropped(int pid) noexcept {
    if (pid <= 0 || reap_if_ended(pid)) return;
    try {
        the_reaper().adopt(pid);
    } catch (std::bad_alloc const&) {
        // Left unreaped: nothing better is possible without memory.
    }
}

std::size_t dropped_pending() { return the_reaper().pending(); }
}  // namespace orp_impl
