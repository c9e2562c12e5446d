/*
 * Maps a private memory region for one fiber's stack, with an inaccessible page at each end, so
 * that running off either end faults instead of overwriting neighbouring memory. The constructor
 * checks the alignment, maps and guards the region, then records the whole mapping for the
 * destructor and the inner range for use as the stack.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "instance/fiber.hpp"

namespace tn::fiber {
namespace {
std::string system_text(int error) { return std::strerror(error); }
}  // namespace

unix_fiber_stack::unix_fiber_stack(std::uint64_t size, std::uint64_t alignment) {
    long const page_size = sysconf(_SC_PAGESIZE);
    if (page_size <= 0) throw std::runtime_error("Failed to get page size.");
    auto const page = static_cast<std::uint64_t>(page_size);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        throw std::invalid_argument("align must be a power of two.");
    if (page % alignment != 0) throw std::invalid_argument("align must divide system page size.");

    // Rounded up to whole pages: with 4096-byte pages, a size of 10000 gives 12288 usable bytes
    // and a mapping of 20480.
    std::uint64_t const usable = (size + page - 1) / page * page;
    std::uint64_t const total = usable + 2 * page;
    void* start = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) throw std::runtime_error("mmap failed: " + system_text(errno));
    char* const low = static_cast<char*>(start);
    if (mprotect(low, page, PROT_NONE) != 0 || mprotect(low + page + usable, page, PROT_NONE) != 0) {
        // Saved first, since munmap may overwrite errno.
        int const error = errno;
        munmap(start, total);
        throw std::runtime_error("mprotect failed: " + system_text(error));
    }
    mStart = start;
    mLength = total;
    auto const first = reinterpret_cast<std::uintptr_t>(low + page);
    auto const base = (first + alignment - 1) & ~static_cast<std::uintptr_t>(alignment - 1);
    mBase = reinterpret_cast<void*>(base);
    mUsable = static_cast<std::size_t>(first + usable - base);
    // A size of 0 rounds to no pages and ends here. The destructor does not run when a constructor
    // throws, so the mapping is released by hand.
    if (mUsable == 0) {
        munmap(mStart, mLength);
        throw std::runtime_error("Stack usable size is zero after alignment");
    }
}

unix_fiber_stack::~unix_fiber_stack() {
    if (mStart != nullptr) munmap(mStart, mLength);
}
}  // namespace tn::fiber
