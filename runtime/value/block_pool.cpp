#include "value/block_pool.hpp"

#include <sys/mman.h>

namespace tn_impl {
// Under AddressSanitizer slabs come from the global heap too, where the leak
// checker follows the free lists through them.
void* new_slab(bool present) {
    if (present && TN_BLOCK_POOLS) {
        void* const slab =
            ::mmap(nullptr, slab_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (slab != MAP_FAILED) return slab;
    }
    return ::operator new(slab_bytes);
}
}  // namespace tn_impl
