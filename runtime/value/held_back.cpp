#include "value/held_back.hpp"

#include <utility>

namespace tn_impl {
namespace {
std::atomic<std::uint64_t> own_callout_count{0};
}  // namespace
constinit std::atomic<std::uint64_t>* callout_count = &own_callout_count;

thread_local constinit thread_held_back own_held_back;
constinit held_back_accessor host_held_back = nullptr;

[[gnu::noipa]] thread_held_back& own_held_back_of_thread() noexcept { return own_held_back; }

namespace {
// The state read afresh after script code ran: a fiber suspended in a
// finalize may go on on another thread, and a thread-local address the
// compiler kept from before would be the former thread's.
[[gnu::noipa]] thread_held_back& held_back_afresh() noexcept { return held_back(); }

void append(callout_level& level, any::baseHolder* data) noexcept {
    try {
        if (level.held == nullptr) level.held = new std::vector<any::baseHolder*>();
        level.held->push_back(data);
        ++held_back().count;
    } catch (...) {
        // Out of memory: it cannot wait.
        data->kill();
    }
}
}  // namespace


void any::dispose(baseHolder* data) noexcept {
    if (goes_at_once(data)) {
        data->kill();
        return;
    }
    thread_held_back& state = held_back();
    callout_level* level = &innermost(state);
    std::uint64_t const birth = data->birth();
    // The deepest level that began before the holder was made: the native
    // operations that can read it all run inside it. The thread's own level
    // began first of all.
    do level = level->outer;
    while (level != nullptr && level->start > birth);
    append(level != nullptr ? *level : state.own, data);
}

void release_held_back(callout_level& level) noexcept {
    // Destroying one may hold back more on this level: they go too.
    while (level.held != nullptr) {
        std::vector<any::baseHolder*>* const batch = std::exchange(level.held, nullptr);
        held_back_afresh().count -= batch->size();
        for (any::baseHolder* const data : *batch) data->kill();
        delete batch;
    }
}

namespace {
void release_if_safe(callout_level& level) noexcept {
    if (level.held != nullptr && level.finalizing == 0) release_held_back(level);
}

// The level that ends gives way to the one it ran inside.
void leave_level(callout_level const& level) noexcept {
    thread_held_back& state = held_back_afresh();
    state.innermost = level.outer == &state.own ? nullptr : level.outer;
}
}  // namespace

void release_at_statement_end() noexcept { release_if_safe(innermost()); }

void at_script_end() noexcept {
    thread_held_back& state = held_back();
    if (state.innermost == nullptr) release_held_back(state.own);
}

callout_scope::callout_scope() noexcept {
    thread_held_back& state = held_back();
    mLevel.start = callout_count->fetch_add(1, std::memory_order_relaxed) + 1;
    mLevel.outer = &innermost(state);
    state.innermost = &mLevel;
}

callout_scope::~callout_scope() {
    // Still the innermost level: what the destroyed holders' finalizers drop
    // is judged here.
    release_held_back(mLevel);
    leave_level(mLevel);
}

void callout_scope::safe_point() noexcept { release_if_safe(mLevel); }

finalizer_scope::finalizer_scope() noexcept {
    thread_held_back& state = held_back();
    callout_level& outer = innermost(state);
    ++outer.finalizing;
    mLevel.start = outer.start;
    mLevel.outer = &outer;
    mLevel.finalizer = true;
    state.innermost = &mLevel;
}

finalizer_scope::~finalizer_scope() {
    release_held_back(mLevel);
    leave_level(mLevel);
    --mLevel.outer->finalizing;
}

bool fiber_levels::inside_callout() const noexcept {
    for (callout_level const* level = held_back().innermost; level != &base; level = level->outer)
        if (!level->finalizer) return true;
    return false;
}

continued_levels::continued_levels(waiter_levels const& waiter) noexcept
    : mWaiter(waiter),
      mOwnInnermost(std::exchange(held_back().innermost, waiter.innermost)),
      mOwnCount(held_back().count) {}

continued_levels::~continued_levels() {
    thread_held_back& state = held_back();
    // Whatever the worker left waiting is on the waiter's levels now.
    *mWaiter.held_count += state.count - mOwnCount;
    state.count = mOwnCount;
    state.innermost = mOwnInnermost;
}

void enter_fiber_levels(fiber_levels& fiber) noexcept {
    thread_held_back& state = held_back();
    callout_level& resumer = innermost(state);
    fiber.base.start = resumer.start;
    fiber.base.outer = &resumer;
    // Suspended, the fiber runs no callout of its own: the levels over its
    // base are the finalizers it is suspended in, which start where it does.
    for (callout_level* level = fiber.innermost; level != &fiber.base; level = level->outer)
        level->start = resumer.start;
    state.innermost = fiber.innermost;
}

void leave_fiber_levels(fiber_levels& fiber) noexcept {
    fiber.innermost = held_back().innermost;
    leave_level(fiber.base);
    fiber.base.outer = nullptr;
}

void release_abandoned(fiber_levels& fiber) noexcept {
    for (callout_level* level = fiber.innermost; level != nullptr && level != &fiber.base; level = level->outer)
        release_held_back(*level);
    release_held_back(fiber.base);
    fiber.innermost = &fiber.base;
}
}  // namespace tn_impl
