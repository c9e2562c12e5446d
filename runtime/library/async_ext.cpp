#include "library/async_ext.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "instance/context.hpp"
#include "instance/fiber.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "instance/run_end.hpp"
#include "interpreter/function.hpp"
#include "interpreter/operands.hpp"
#include "library/async_job.hpp"
#include "library/async_values.hpp"
#include "library/extensions.hpp"
#include "value/callable.hpp"
#include "value/error.hpp"
#include "value/held_back.hpp"
#include "value/kinds.hpp"

namespace tn_impl::runtime_tn_ext {
namespace {
using kind = tn::callable::types;

// A call split into what runs and what it is given: a bound method passes
// its object first.
struct call_target {
    tn::callable function;
    std::vector<any> args;
};

template <typename Rest>
call_target resolve_call(any const& value, Rest const& rest) {
    std::vector<any> args;
    tn::callable const* function = held<tn::callable>(value);
    if (tn::object_method const* method = held<tn::object_method>(value)) {
        function = held<tn::callable>(method->callable);
        args.push_back(method->bound_object(value));
    }
    if (function == nullptr) throw tn::lang_error("Invoke non-callable object.");
    args.insert(args.end(), rest.begin(), rest.end());
    return {*function, std::move(args)};
}

tn::function const* script_function(tn::callable const& function) {
    return function.get_function().target<tn::function>();
}

// Free lists are off, in every runtime copy of the process, while a worker
// of await may run.
class worker_count {
public:
    worker_count() : mCounters(*tn::current_process->thread_counters) {
        for (std::atomic<std::int64_t>* counter : mCounters) counter->fetch_add(1, std::memory_order_acq_rel);
    }
    worker_count(worker_count const&) = delete;
    worker_count& operator=(worker_count const&) = delete;
    ~worker_count() {
        for (std::atomic<std::int64_t>* counter : mCounters) counter->fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    // The counters raised, as they were listed then.
    std::vector<std::atomic<std::int64_t>*> const mCounters;
};

// A script function run on a worker while its caller waits: under a fork of
// the process context, on a scope stack of its own.
class async_function {
public:
    async_function(tn::function const& function, std::vector<any> args)
        : mParent(tn::current_process),
          mChild(tn::process_context::fork()),
          mFunction(std::make_shared<tn::function const>(function)),
          mArgs(std::move(args)) {
        if (mParent->stack_size >= 1000) mDomains.reserve(mParent->stack_size / 10);
    }

    // The context the worker polls for interrupts.
    tn::process_context& child() const noexcept { return *mChild; }

    any operator()() {
        if (!mPending) throw tn::lang_error("Asynchronous functions are not reentrant.");
        mPending = false;
        tn::runtime_type::domain_stack*& slot = *mFunction->get_context()->instance->current_stack;
        // The waiting caller may be a fiber: its scope stack comes back.
        tn::runtime_type::domain_stack* const caller_stack = slot;
        slot = &mDomains;
        tn::current_process = mChild.get();
        struct restore {
            async_function& self;
            tn::runtime_type::domain_stack*& slot;
            tn::runtime_type::domain_stack* caller_stack;
            ~restore() {
                while (!self.mDomains.empty()) self.mDomains.pop();
                slot = caller_stack;
                tn::current_process = self.mParent;
                self.mArgs.clear();
            }
        } const restore_on_exit{*this, slot, caller_stack};
        return (*mFunction)(mArgs);
    }

private:
    tn::process_context* mParent;
    std::shared_ptr<tn::process_context> mChild;
    tn::scope_stack mDomains;
    std::shared_ptr<tn::function const> mFunction;
    std::vector<any> mArgs;
    bool mPending = true;
};

// What a worker runs for the call, and the context it polls for interrupts
// when that is not the caller's: a script function other than a lambda
// without parameters under its own process context, anything else on
// private copies of the arguments, under the caller's context.
struct worker_task {
    std::function<any()> call;
    tn::process_context* own_context = nullptr;
};

worker_task worker_call(call_target target) {
    tn::function const* script = script_function(target.function);
    if (script != nullptr && !script->is_parameterless_lambda()) {
        auto call = std::make_shared<async_function>(*script, std::move(target.args));
        return {[call] { return (*call)(); }, &call->child()};
    }
    make_private(target.args);
    return {[function = std::move(target.function), args = std::move(target.args)]() mutable {
        return function.call(args);
    }};
}

// The call on a worker while the calling thread waits: its script code
// (a script function's, or what a native runs) continues the waiter's levels.
worker_task waited_call(call_target target) {
    worker_task task = worker_call(std::move(target));
    task.call = [call = std::move(task.call), waiter = tn_impl::levels_of_waiter()] {
        tn_impl::continued_levels const continuing(waiter);
        return call();
    };
    return task;
}

// How often a waiting thread looks for an interrupt to pass on.
constexpr std::chrono::milliseconds interrupt_check_interval(20);

// Waits for the job until the deadline (none: until it ends); whether it
// ended in time. An interrupt requested meanwhile of the waiting thread's
// context goes on to the worker's own context, if it has one, whose next
// poll takes it: a worker that never returns can still be interrupted.
template <typename Clock>
bool wait_passing_interrupts(async_job& job, std::optional<typename Clock::time_point> const& deadline,
                             tn::process_context* worker) {
    if (worker == nullptr) return job.wait<Clock>(deadline);
    tn::process_context& waiter = *tn::current_process;
    for (;;) {
        auto const next_check = Clock::now() + interrupt_check_interval;
        bool const last = deadline && *deadline <= next_check;
        if (job.wait<Clock>(last ? *deadline : next_check)) return true;
        if (last) return false;
        if ((waiter.sigint_pending.load(std::memory_order_acquire) & tn::interrupt_requested) != 0) {
            waiter.sigint_pending.fetch_and(static_cast<std::uint8_t>(~tn::interrupt_requested),
                                            std::memory_order_acq_rel);
            worker->sigint_pending.fetch_or(tn::interrupt_requested, std::memory_order_acq_rel);
        }
    }
}

any await_call(call_target target) {
    if (tn::function const* script = script_function(target.function)) {
        if (!script->is_parameterless_lambda())
            throw tn::lang_error("Asynchronous waiting only available on native functions.");
        // Script code runs on the interpreter's thread only.
        return target.function.call(target.args);
    }
    bool const shareable = make_private(target.args);
    if (tn::current_process->fiber_stack.empty() || !shareable) return target.function.call(target.args);

    worker_count const counting;
    auto job = std::make_unique<async_job>(
        [function = std::move(target.function), args = std::move(target.args)]() mutable { return function.call(args); });
    job->start();
    while (!job->ready()) tn::fiber::yield();
    return job->take();
}

// The deadline `ms` milliseconds from now on the clock; none when it lies
// beyond what the clock can count. A limit of 0 or less has passed already.
template <typename Clock>
std::optional<typename Clock::time_point> deadline_after(std::int64_t ms) {
    auto const now = Clock::now();
    if (ms <= 0) return now;
    auto const room = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now).count();
    if (ms >= room) return std::nullopt;
    return now + std::chrono::milliseconds(ms);
}

template <typename Clock>
any wait_with_limit(tn::numeric const& limit, any const& function, std::deque<any> const& arguments) {
    std::int64_t const ms = limit.to_integer();
    // The call is a callout of the waiting thread: what the worker holds back
    // on its level goes when it returns, late or not.
    tn_impl::callout_scope const level;
    worker_task task = waited_call(resolve_call(function, arguments));
    auto job = std::make_unique<async_job>(std::move(task.call));
    job->start();
    if (!wait_passing_interrupts<Clock>(*job, deadline_after<Clock>(ms), task.own_context)) {
        // The late call ends before the job goes; its result and its error
        // go with the job, and what it holds back with the level. An exit or
        // an interrupt still ends the run.
        wait_passing_interrupts<Clock>(*job, std::nullopt, task.own_context);
        job->finish_late();
        job.reset();
        throw tn::lang_error("Target function deferred or timeout.");
    }
    return job->take();
}
}  // namespace

any await(std::vector<any>& args) {
    if (args.empty()) throw tn::lang_error("Empty arguments. Expected: runtime.await(function, arguments...)");
    return await_call(resolve_call(args.front(), std::vector<any>(args.begin() + 1, args.end())));
}

any wait_for(tn::numeric const& limit, any const& function, std::deque<any> const& arguments) {
    return wait_with_limit<std::chrono::steady_clock>(limit, function, arguments);
}

any wait_until(tn::numeric const& limit, any const& function, std::deque<any> const& arguments) {
    return wait_with_limit<std::chrono::system_clock>(limit, function, arguments);
}

void init_async() {
    add_native(runtime_ext, "wait_for", &wait_for, kind::normal);
    add_native(runtime_ext, "wait_until", &wait_until, kind::normal);
    add_member(runtime_ext, "await", any::make_protect<tn::callable>(&await, kind::normal));
}
}  // namespace tn_impl::runtime_tn_ext
