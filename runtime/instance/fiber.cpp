#include "instance/fiber.hpp"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "instance/context.hpp"
#include "instance/fiber_switch.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "value/error.hpp"
#include "value/held_back.hpp"
#include "value/pointer.hpp"
#include "value/stack_guard.hpp"

namespace tn::fiber {
namespace {
unix_fiber& running_fiber(process_context& process) { return static_cast<unix_fiber&>(*process.fiber_stack.top()); }

// The slot through which the instance of the fiber's context finds the
// active scope stack.
runtime_type::domain_stack*& domain_slot(unix_fiber& f) { return *f.context->instance->current_stack; }

// Makes the fiber's call stacks the process's while it runs, and gives the
// resumer's back afterwards.
void exchange_call_stacks(process_context& process, unix_fiber& f) noexcept {
    process.stack.swap(f.call_stack);
    process.function_name_stack.swap(f.function_names);
}

void prepare_first_run(unix_fiber& f) {
    std::memset(&f.user_context, 0, sizeof f.user_context);
    if (getcontext(&f.user_context) != 0) throw internal_error("Fiber context corrupted.");
    f.user_context.uc_stack.ss_sp = f.stack.base();
    f.user_context.uc_stack.ss_size = f.stack.size();
    f.user_context.uc_link = nullptr;
    makecontext(&f.user_context, &unix_fiber::entry, 0);
}
}  // namespace

unix_fiber::unix_fiber(std::shared_ptr<context_type> owner, function_type body)
    : context(std::move(owner)),
      function(std::move(body)),
      result(tn_impl::any::make<pointer>(null_pointer)),
      stack(stack_size, 16),
      stack_floor(tn_impl::stack_floor_for(stack.base(), stack.size())) {
    std::uint64_t const process_stack = current_process->stack_size;
    if (process_stack >= 1000) domains.reserve(process_stack / 10);
    std::memset(&user_context, 0, sizeof user_context);
    std::memset(&return_context, 0, sizeof return_context);
    sanitizer_create(*this);
}

unix_fiber::~unix_fiber() {
    // A suspended fiber is abandoned: its scopes go, nothing on its machine
    // stack is unwound.
    while (!domains.empty()) domains.pop();
    tn_impl::finalizer_release::release_abandoned(releases);
    tn_impl::release_abandoned(callouts);
    sanitizer_destroy(*this);
}

tn_impl::any unix_fiber::return_value() const {
    if (state != fiber_state::finished) throw lang_error("Fiber has not yet started or ended.");
    return result;
}

void unix_fiber::entry() {
    unix_fiber& f = running_fiber(*current_process);
    arrived_in_fiber(f);
    f.state = fiber_state::running;
    try {
        f.result = f.function();
    } catch (...) {
        f.exception = std::current_exception();
    }
    // The body and what it holds go now; the fiber only keeps its result.
    f.function = nullptr;
    // The end of the resume is a statement end of the fiber's level.
    tn_impl::at_statement_end();
    f.state = fiber_state::finished;
    switch_out_finally(f);
}

std::shared_ptr<fiber_type> create(std::shared_ptr<context_type> const& context, unix_fiber::function_type function) {
    return std::make_shared<unix_fiber>(context, std::move(function));
}

void resume(std::shared_ptr<fiber_type> const& handle) {
    if (handle == nullptr) throw internal_error("Resuming a corrupted fiber.");
    auto& f = static_cast<unix_fiber&>(*handle);
    switch (f.state) {
        case fiber_state::ready:
            prepare_first_run(f);
            break;
        case fiber_state::suspended:
            break;
        default:
            throw lang_error("Fiber is not reentrant.");
    }
    process_context& process = *current_process;
    process.fiber_stack.push(handle);
    f.state = fiber_state::running;
    // The scope stack the resumer runs on comes back afterwards: the main
    // one, an outer fiber's, or a worker's.
    runtime_type::domain_stack* const resumer_domains = std::exchange(domain_slot(f), f.running_domains);
    exchange_call_stacks(process, f);
    char const* const resumer_floor = tn_impl::set_native_stack_floor(f.stack_floor);
    tn_impl::exchange_flow_releases(f.releases);
    tn_impl::enter_fiber_levels(f.callouts);

    switch_into(f);

    tn_impl::leave_fiber_levels(f.callouts);
    tn_impl::exchange_flow_releases(f.releases);
    tn_impl::set_native_stack_floor(resumer_floor);
    exchange_call_stacks(process, f);
    if (process.fiber_stack.empty()) throw internal_error("Fiber stack corrupted.");
    // Keeps the fiber alive until its slot is restored and its error taken.
    std::shared_ptr<fiber_type> const self = std::move(process.fiber_stack.top());
    process.fiber_stack.pop();
    domain_slot(f) = resumer_domains;
    if (f.exception != nullptr) std::rethrow_exception(std::exchange(f.exception, nullptr));
}

void yield() {
    process_context& process = *current_process;
    if (process.fiber_stack.empty()) throw lang_error("Cannot yield outside a fiber.");
    unix_fiber& f = running_fiber(process);
    // The native code of the callout could not take it: what it reads may
    // change or go while the fiber waits.
    if (f.callouts.inside_callout()) throw lang_error("Cannot yield inside a callback run by native code.");
    tn_impl::at_statement_end();
    f.state = fiber_state::suspended;
    f.running_domains = domain_slot(f);
    switch_out(f);
}
}  // namespace tn::fiber
