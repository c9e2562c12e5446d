#pragma once
// A process-wide registry of heap objects of one family (tokens, statements,
// grammar methods, module handles). The registry owns them: members only
// point at each other, never own each other, so collecting destroys them all
// at once in any order.
#include <cstddef>
#include <new>
#include <utility>

#include "instance/quiet_release.hpp"

#include "value/phmap.hpp"

namespace tn {
template <typename T>
class garbage_collector {
public:
    garbage_collector() = default;
    garbage_collector(garbage_collector const&) = delete;
    garbage_collector& operator=(garbage_collector const&) = delete;
    ~garbage_collector() { collect(); }

    void insert(T* object) { mObjects.insert(object); }

    // The class-specific allocation of a registered family: a block enters
    // the registry as it is made and leaves it when its class frees it.
    void* allocate(std::size_t size) {
        void* block = ::operator new(size);
        try {
            mObjects.insert(static_cast<T*>(block));
        } catch (...) {
            ::operator delete(block);
            throw;
        }
        return block;
    }
    void release(void* block) noexcept {
        mObjects.erase(static_cast<T*>(block));
        ::operator delete(block);
    }
    // Forgets an object that is being freed by its own class.
    void erase(T* object) noexcept { mObjects.erase(object); }
    bool contains(T const* object) const noexcept { return mObjects.contains(const_cast<T*>(object)); }
    std::size_t size() const noexcept { return mObjects.size(); }

    // Destroys every registered object and empties the set. Destroying a
    // member takes it out of the set, so the members are moved out first:
    // the set itself is taken over, which allocates nothing, since collecting
    // is what follows a run that ran out of memory. What they hold goes
    // quietly: no script code runs.
    void collect() noexcept {
        if (mObjects.empty()) return;
        quiet_release const quiet;
        phmap::flat_hash_set<T*> doomed(std::move(mObjects));
        mObjects.clear();
        for (T* object : doomed) delete object;
    }

private:
    phmap::flat_hash_set<T*> mObjects;
};
}  // namespace tn
