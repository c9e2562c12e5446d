#include "instance/run_end.hpp"

#include <mutex>
#include <utility>

#include "instance/process_context.hpp"
#include "value/held_back.hpp"

namespace tn {
namespace {
// Whether a "finalize" runs on this flow of control: one of the levels it
// runs inside is a finalizer's (a worker continues the levels of the thread
// that waits for it, a fiber those of its resumer).
bool inside_finalize() noexcept {
    for (tn_impl::callout_level const* level = &tn_impl::innermost(); level != nullptr; level = level->outer)
        if (level->finalizer) return true;
    return false;
}
}  // namespace

void defer_run_end(std::exception_ptr end) noexcept {
    for (process_context* context = current_process; context != nullptr; context = context->parent) {
        std::lock_guard<std::mutex> const lock(context->deferred_end_mutex);
        if (context->deferred_end == nullptr) context->deferred_end = end;
        context->sigint_pending.fetch_or(run_end_deferred, std::memory_order_acq_rel);
    }
}

void raise_deferred_run_end(process_context& process) {
    if (inside_finalize()) return;
    std::exception_ptr end;
    {
        std::lock_guard<std::mutex> const lock(process.deferred_end_mutex);
        end = std::exchange(process.deferred_end, nullptr);
        process.sigint_pending.fetch_and(static_cast<std::uint8_t>(~run_end_deferred), std::memory_order_acq_rel);
    }
    if (end != nullptr) std::rethrow_exception(end);
}

void drop_deferred_run_end(process_context& process) noexcept {
    std::lock_guard<std::mutex> const lock(process.deferred_end_mutex);
    process.deferred_end = nullptr;
    process.sigint_pending.fetch_and(static_cast<std::uint8_t>(~run_end_deferred), std::memory_order_acq_rel);
}
}  // namespace tn
