#include "value/block_pool.hpp"

#include <sys/mman.h>

namespace tn_impl {
void* new_slab(std::size_t bytes, bool present) {
    if (present) {
        void* const slab =
            ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (slab != MAP_FAILED) return slab;
    }
    return ::operator new(bytes);
}
}  // namespace tn_impl
