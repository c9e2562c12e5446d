#pragma once
// Holders that native code may still read are held back from destruction.
//
// Native code that runs script code (a copy running "duplicate", a
// comparison running "equal", printing running "to_string", a comparator,
// "initialize") keeps references into what it works on: the members of the
// structure it copies, the two halves of a pair, the holder of a container.
// The script code may replace or drop any of those values. So each native
// operation that calls out is a callout level, one over all of its callouts:
// it begins a new callout count (value/any.hpp stamps every holder, an
// extension module's too, with the count at its making), and while it runs,
// a holder made before it began that loses its last proxy is not destroyed.
// It waits on the deepest level that began before the holder was made and is
// destroyed at that level's next safe point, once every native operation
// that could read it has returned:
//
// - at the end of a statement run at that level (the script's own level
//   counts as level 0), unless a "finalize" started at that level runs,
//   since the release that started it may still be reading; a lambda's
//   return, the end of a fiber's resume (it finishes or yields) and the
//   release of each global at the end of the run are statement ends too;
// - between two callouts of the level's operation (callout_scope::
//   safe_point);
// - when the level's operation returns;
// - at the end of the script.
//
// A holder made inside the innermost level is destroyed at once: no native
// operation outside the level can have read it, and the level's own
// operation keeps what its callouts make only through handles. So what one
// callout of an operation makes and a later one drops goes at once, or at
// the operation's next safe point when a nested operation drops it; what an
// outer callout makes and a nested operation drops goes at the end of the
// outer callout's statement that started the nested one.
//
// A "finalize" is a level of its own that keeps the count of the level it
// runs at: what it drops goes as it would there (at once, except what was
// made before an enclosing callout began), what its own callouts drop goes
// at its statement ends. A fiber's levels continue the levels of the code
// that resumes it.
//
// A level's start is that of the flow that runs it now. A callout's is fixed
// when it begins, and its flow never suspends inside it (a fiber cannot
// yield in a callback run by native code). A fiber's own level, and every
// "finalize" it is suspended in, start where the code that resumes it stands:
// each resume sets them again, so a "finalize" resumed from a callout, a
// comparator, a worker or another fiber judges its drops by the levels of
// the code that resumed it, never by those of an earlier resume.
//
// The levels, the innermost one and the count are one state per thread for
// the host and every extension module. A module has its own runtime copy,
// but what its code drops while walking or calling out waits where the
// host's own would and goes at the host's safe points: a module's copy
// reaches the thread's state through the host's accessor, given at load as
// the callout count is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "value/any.hpp"

namespace tn_impl {
struct callout_level {
    // The callout count when the level began; 0 for a flow's own level.
    std::uint64_t start = 0;
    // The finalizers running at this level: no safe point while one runs.
    int finalizing = 0;
    // What waits for the level's next safe point, in the order it came;
    // made when the first one comes.
    std::vector<any::baseHolder*>* held = nullptr;
    // The level this one runs inside.
    callout_level* outer = nullptr;
    // A "finalize", not a callout: a fiber may yield inside it.
    bool finalizer = false;
};

// The held-back state of a thread.
struct thread_held_back {
    // The thread's own level.
    callout_level own;
    // The innermost level of the running flow of control: a callout, or the
    // base level of the fiber that runs; null for the thread's own level.
    callout_level* innermost = nullptr;
    // How many holders the levels of this thread hold back: statements end
    // with one test while none waits.
    std::size_t count = 0;
};

using held_back_accessor = thread_held_back& (*)() noexcept;

// This copy's state of the calling thread, used in the host.
extern thread_local constinit thread_held_back own_held_back;
thread_held_back& own_held_back_of_thread() noexcept;
// Null in the host; the host's accessor in a module's copy once it is loaded.
extern constinit held_back_accessor host_held_back;

// The calling thread's state in use. Script code may move a fiber to another
// thread: read it again after anything that may run script code.
inline thread_held_back& held_back() noexcept {
    held_back_accessor const host = host_held_back;
    return host == nullptr ? own_held_back : host();
}

// The accessor a module's copy is given at load.
inline held_back_accessor held_back_in_use() noexcept {
    return host_held_back != nullptr ? host_held_back : &own_held_back_of_thread;
}

inline callout_level& innermost(thread_held_back& state) noexcept {
    callout_level* const level = state.innermost;
    return level != nullptr ? *level : state.own;
}
inline callout_level& innermost() noexcept { return innermost(held_back()); }

// A native operation about to run script code that may change or free
// anything: the callout level lasts while the object lives, over all the
// operation's callouts.
class callout_scope {
public:
    callout_scope() noexcept;
    ~callout_scope();
    callout_scope(callout_scope const&) = delete;
    callout_scope& operator=(callout_scope const&) = delete;

    // Between two callouts: what waits on the level goes. The operation may
    // call it only while it keeps what its callouts made through handles.
    void safe_point() noexcept;

private:
    callout_level mLevel;
};

// A "finalize" running: a level of its own, and no safe point at the level
// it runs at until it returns.
class finalizer_scope {
public:
    finalizer_scope() noexcept;
    ~finalizer_scope();
    finalizer_scope(finalizer_scope const&) = delete;
    finalizer_scope& operator=(finalizer_scope const&) = delete;

private:
    callout_level mLevel;
};

// Destroys what the level holds back.
void release_held_back(callout_level& level) noexcept;

// Whether the holder can go at once: no callout runs, or it was made in the
// innermost one.
inline bool goes_at_once(any::baseHolder const* data) noexcept {
    std::uint64_t const start = innermost().start;
    return start == 0 || data->birth() >= start;
}

void release_at_statement_end() noexcept;

// A statement ended: a safe point of the innermost level.
inline void at_statement_end() noexcept {
    if (held_back().count != 0) [[unlikely]]
        release_at_statement_end();
}

// The script ended: what the thread's own level still holds back goes.
void at_script_end() noexcept;

// A worker thread running script code for a thread that waits for its end
// (runtime.wait_for): the worker continues the waiter's levels, which the
// waiter leaves alone meanwhile. What the worker drops that a native of the
// waiter may read waits on the waiter's levels, and is counted on the
// waiter's thread, whose safe points release it.
struct waiter_levels {
    callout_level* innermost;
    std::size_t* held_count;
};

// Taken on the waiting thread.
inline waiter_levels levels_of_waiter() noexcept {
    thread_held_back& state = held_back();
    return {&innermost(state), &state.count};
}

// On the worker, around the script code it runs for the waiter.
class continued_levels {
public:
    explicit continued_levels(waiter_levels const& waiter) noexcept;
    ~continued_levels();
    continued_levels(continued_levels const&) = delete;
    continued_levels& operator=(continued_levels const&) = delete;

private:
    waiter_levels mWaiter;
    callout_level* mOwnInnermost;
    std::size_t mOwnCount;
};

// A fiber's own level while it runs inside its resumer's innermost level,
// and the flow's innermost level while it is suspended.
struct fiber_levels {
    callout_level base;
    callout_level* innermost = &base;

    fiber_levels() = default;
    fiber_levels(fiber_levels const&) = delete;
    fiber_levels& operator=(fiber_levels const&) = delete;

    // Whether the fiber runs script code inside a callout of its own.
    bool inside_callout() const noexcept;
};

// Switching into the fiber and back out of it.
void enter_fiber_levels(fiber_levels& fiber) noexcept;
void leave_fiber_levels(fiber_levels& fiber) noexcept;

// Destroys what an abandoned fiber held back.
void release_abandoned(fiber_levels& fiber) noexcept;
}  // namespace tn_impl
