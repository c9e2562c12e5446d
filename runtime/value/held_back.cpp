#include "value/held_back.hpp"

#include <utility>

namespace tn_impl {
namespace {
std::atomic<std::uint64_t> own_callout_count{0};
}  // namespace
constinit std::atomic<std::uint64_t>* callout_count = &own_callout_count;

thread_local constinit callout_level thread_level;
thread_local constinit callout_level* innermost_level = nullptr;
thread_local constinit std::size_t held_back_count = 0;

namespace {
void append(callout_level& level, any::baseHolder* data) noexcept {
    try {
        if (level.held == nullptr) level.held = new std::vector<any::baseHolder*>();
        level.held->push_back(data);
        ++held_back_count;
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
    callout_level* level = &innermost();
    std::uint64_t const birth = data->birth();
    // The deepest level that began before the holder was made: the native
    // operations that can read it all run inside it. The thread's own level
    // began first of all.
    do level = level->outer;
    while (level != nullptr && level->start > birth);
    append(level != nullptr ? *level : thread_level, data);
}

void release_held_back(callout_level& level) noexcept {
    // Destroying one may hold back more on this level: they go too.
    while (level.held != nullptr) {
        std::vector<any::baseHolder*>* const batch = std::exchange(level.held, nullptr);
        held_back_count -= batch->size();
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
    innermost_level = level.outer == &thread_level ? nullptr : level.outer;
}
}  // namespace

void release_at_statement_end() noexcept { release_if_safe(innermost()); }

void at_script_end() noexcept {
    if (innermost_level == nullptr) release_held_back(thread_level);
}

callout_scope::callout_scope() noexcept {
    mLevel.start = callout_count->fetch_add(1, std::memory_order_relaxed) + 1;
    mLevel.outer = &innermost();
    innermost_level = &mLevel;
}

callout_scope::~callout_scope() {
    // Still the innermost level: what the destroyed holders' finalizers drop
    // is judged here.
    release_held_back(mLevel);
    leave_level(mLevel);
}

void callout_scope::safe_point() noexcept { release_if_safe(mLevel); }

finalizer_scope::finalizer_scope() noexcept {
    callout_level& outer = innermost();
    ++outer.finalizing;
    mLevel.start = outer.start;
    mLevel.outer = &outer;
    mLevel.finalizer = true;
    innermost_level = &mLevel;
}

finalizer_scope::~finalizer_scope() {
    release_held_back(mLevel);
    leave_level(mLevel);
    --mLevel.outer->finalizing;
}

bool fiber_levels::inside_callout() const noexcept {
    for (callout_level const* level = innermost_level; level != &base; level = level->outer)
        if (!level->finalizer) return true;
    return false;
}

continued_levels::continued_levels(waiter_levels const& waiter) noexcept
    : mWaiter(waiter), mOwnInnermost(std::exchange(innermost_level, waiter.innermost)), mOwnCount(held_back_count) {}

continued_levels::~continued_levels() {
    // Whatever the worker left waiting is on the waiter's levels now.
    *mWaiter.held_count += held_back_count - mOwnCount;
    held_back_count = mOwnCount;
    innermost_level = mOwnInnermost;
}

void enter_fiber_levels(fiber_levels& fiber) noexcept {
    callout_level& resumer = innermost();
    fiber.base.start = resumer.start;
    fiber.base.outer = &resumer;
    innermost_level = fiber.innermost;
}

void leave_fiber_levels(fiber_levels& fiber) noexcept {
    fiber.innermost = innermost_level;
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
