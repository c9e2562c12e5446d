#pragma once
// Freeing a value frees what it holds after it, not inside it: the values
// released while one is freed wait on a list of the thread and go in the
// same order as plain recursion would take, so that a chain of any length
// frees in a bounded native stack.
//
// Script code that runs while a value is freed (a structure's "finalize")
// must see its own values go as it drops them: an immediate_release keeps
// them off the list while it lives, and off the list of nested finalizers
// below, so nothing it drops is left for later (a finalizer_release, below,
// is the finalizers' own).
#include <cstddef>

#include "value/any.hpp"

namespace tn_impl {
// The values of a thread whose last reference went while another value was
// being freed; see value/any.cpp.
struct release_queue {
    bool draining = false;
    // What the value being freed released, in order.
    any::proxy* first = nullptr;
    any::proxy* last = nullptr;
};

class immediate_release {
public:
    immediate_release() noexcept;
    ~immediate_release();
    immediate_release(immediate_release const&) = delete;
    immediate_release& operator=(immediate_release const&) = delete;

private:
    release_queue mSaved;
    int mFinalizers;
    std::size_t mReserve;
};

// The finalizers running on one flow of control (a thread, or a fiber on its
// own stack), and the values that wait until the outermost of them returns.
struct finalizer_nest {
    int depth = 0;
    // The native stack that nested finalizers leave free: all but a
    // sixteenth of what was left when the outermost began.
    std::size_t reserve = 0;
    any::proxy* first = nullptr;
    any::proxy* last = nullptr;
};

// Where a finalizer runs: what it drops goes at once, as under an
// immediate_release, while more than the nest's reserve of native stack is
// left. Deeper, a finalizer whose drop would start yet another one on the
// native stack (each link of a chain dropping the next) leaves the value
// waiting; once the outermost finalizer has returned, the waiting values go
// as if its instance had released them, each at the outermost's depth. So a
// finalizer that fits in fifteen sixteenths of the stack left where its chain
// was dropped completes, nested or not, and a chain of any length finalizes
// in a bounded stack, in time linear in its length.
struct flow_releases;

class finalizer_release {
public:
    finalizer_release() noexcept;
    ~finalizer_release();
    finalizer_release(finalizer_release const&) = delete;
    finalizer_release& operator=(finalizer_release const&) = delete;

    // Frees the values still waiting in the state of a flow that is abandoned.
    static void release_abandoned(flow_releases& flow) noexcept;

private:
    release_queue mSaved;
};

// What one flow of control is freeing: a fiber's values are freed and its
// finalizers nest apart from its resumer's. A fiber suspended inside a
// finalizer keeps them while it waits, wherever it is resumed, on whatever
// thread: the code between the two halves of a release reads the flow's
// state afresh, never a thread's it ran on before.
struct flow_releases {
    release_queue queue;
    finalizer_nest finalizers;
};

// Gives the running flow the state `other` holds and keeps its own there.
void exchange_flow_releases(flow_releases& other) noexcept;
}  // namespace tn_impl
