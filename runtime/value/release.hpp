#pragma once
// Freeing a value frees what it holds after it, not inside it: the values
// released while one is freed wait on a list of the thread and go in the
// same order as plain recursion would take, so that a chain of any length
// frees in a bounded native stack.
//
// Script code that runs while a value is freed (a structure's "finalize")
// must see its own values go as it drops them: an immediate_release keeps
// them off the list while it lives.
#include "value/any.hpp"

namespace tn_impl {
class immediate_release {
public:
    immediate_release() noexcept;
    ~immediate_release();
    immediate_release(immediate_release const&) = delete;
    immediate_release& operator=(immediate_release const&) = delete;

private:
    bool mDraining;
    any::proxy* mFirst;
    any::proxy* mLast;
};
}  // namespace tn_impl
