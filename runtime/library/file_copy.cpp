// Copying one file's bytes to another without ever losing data: the
// destination is created or truncated only once the source is known to be a
// readable file other than the destination, and every read and write error
// ends the copy with false.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "binding/argument_error.hpp"
#include "library/file_system.hpp"

namespace tn_impl::file_system {
namespace {
class descriptor {
public:
    explicit descriptor(int fd) noexcept : mFd(fd) {}
    ~descriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    descriptor(descriptor const&) = delete;
    descriptor& operator=(descriptor const&) = delete;

    int get() const noexcept { return mFd; }
    bool is_open() const noexcept { return mFd >= 0; }
    // Closes now, so that a failure of the last write shows.
    bool close() noexcept { return ::close(std::exchange(mFd, -1)) == 0; }

private:
    int mFd;
};

bool write_all(int fd, char const* data, std::size_t size) {
    while (size > 0) {
        ssize_t const written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies until the end of the source; false on the first read or write error.
bool copy_content(int from, int to) {
    constexpr std::size_t block = 65536;
    auto const buffer = std::make_unique<char[]>(block);
    for (;;) {
        ssize_t const got = ::read(from, buffer.get(), block);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!write_all(to, buffer.get(), static_cast<std::size_t>(got))) return false;
    }
}
}  // namespace

bool copy(std::string const& from, std::string const& to) {
    descriptor source(::open(system_text(from, 1).c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.is_open()) return false;
    struct stat source_status {};
    if (::fstat(source.get(), &source_status) != 0 || S_ISDIR(source_status.st_mode)) return false;

    // Opened without truncation so that the file itself can be compared with
    // the source first.
    system_text(to, 2);
    descriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!target.is_open()) return false;
    struct stat target_status {};
    if (::fstat(target.get(), &target_status) != 0) return false;
    if (target_status.st_dev == source_status.st_dev && target_status.st_ino == source_status.st_ino) return false;
    if (S_ISREG(target_status.st_mode) && ::ftruncate(target.get(), 0) != 0) return false;

    if (!copy_content(source.get(), target.get())) return false;
    return target.close();
}
}  // namespace tn_impl::file_system
