#pragma once
// The process-wide interpreter state shared by every program of a process.
// Each runtime copy has one built-in context, tn::this_process; every part of
// the runtime finds the context in use through tn::current_process, which
// each thread sets for itself: a worker that runs a script function under a
// fork changes nothing for the threads beside it.
//
// One layout in both runtime variants: the function-name stack is declared
// in both and used only by the debugger build.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instance/event.hpp"
#include "value/allocator.hpp"
#include "value/any.hpp"
#include "value/block_pool.hpp"
#include "value/error.hpp"
#include "value/held_back.hpp"
#include "value/numeric.hpp"
#include "value/stack.hpp"

namespace tn {
class fiber_type;

struct process_context {
    // Bit 0: an interrupt was requested. Bit 1: a run end waits (see
    // deferred_end). Written by a signal handler, so it is a lock-free byte;
    // the first field, read once per statement and call.
    std::atomic<std::uint8_t> sigint_pending{0};
    std::string version = "3.4.5 Quorel fiber(Stable) Build 1";
    numeric std_version = 251001;
    // Read by natives on worker threads while the script may set it.
    std::atomic<int> output_precision = 8;
    // Left to hosts: the debugger's exit handler stores the exit code here.
    int exit_code = 0;
    // The context this one was forked from; null for a process's own.
    process_context* parent = nullptr;
    // The error that ends the run (an exit or an interrupt under a host whose
    // handlers throw) when a "finalize" raised it: a destructor cannot let it
    // leave, so it waits here, with bit 1 of sigint_pending set, for the next
    // poll outside every "finalize" (instance/run_end.hpp). Guarded by the
    // mutex below: a worker may defer it to the contexts it was forked from.
    std::exception_ptr deferred_end;
    std::mutex deferred_end_mutex;
    // Directories searched by imports, separated by ":".
    std::string import_path = ".";
    std::uint64_t stack_size = 64;
    // One return slot per running script call, innermost last.
    stack_type<tn_impl::any> stack;
    // Display names of the running script functions (debugger build only),
    // by address: each belongs to the code that its call holds.
    std::vector<std::string const*> function_name_stack;
    // The fibers being run, innermost last.
    stack_type<std::shared_ptr<fiber_type>> fiber_stack;
    // Fired with a pointer to the int exit code.
    event_type on_process_exit{on_process_exit_default_handler};
    // Fired with a null argument when a poll finds an interrupt pending.
    event_type on_process_sigint{on_process_exit_default_handler};
    // An error that escaped a worker thread, guarded by the mutex below.
    std::exception_ptr thread_exception;
    std::mutex thread_exception_mutex;
    // The worker counters of the runtime copies in this process: this copy's
    // first, then one per loaded extension module. An await worker may run
    // module code, so await raises them all and no copy hands out blocks of
    // its free lists meanwhile. A fork shares the list.
    std::shared_ptr<std::vector<std::atomic<std::int64_t>*>> thread_counters =
        std::make_shared<std::vector<std::atomic<std::int64_t>*>>(1, &global_thread_counter);
    // How a thread takes a context as its current one in each runtime copy:
    // this copy's first, then one per loaded extension module. A worker
    // thread enters its starter's context through all of them. A fork shares
    // the list.
    using thread_entry = void (*)(process_context*);
    std::shared_ptr<std::vector<thread_entry>> thread_entries =
        std::make_shared<std::vector<thread_entry>>(1, &enter_on_this_thread);
    // The block pools of the runtime copy that made the context: a module's
    // copy takes its blocks from them once it enters the context, so that
    // values freed by another copy than their maker's are reused. A fork
    // shares them.
    tn_impl::block_pool_set* block_pools = tn_impl::block_pools_in_use.load(std::memory_order_acquire);
    void (*std_exception_callback)(std::exception const&) = std_defalt_exception_handler;
    void (*lang_exception_callback)(lang_error const&) = tn_defalt_exception_handler;
    // The callout count of the runtime copy that made the context: a module's
    // copy stamps the values it makes with it once it enters the context, so
    // that the host judges them as its own (value/held_back.hpp).
    std::atomic<std::uint64_t>* callout_count = tn_impl::callout_count;
    // How the runtime copy that made the context finds a thread's held-back
    // levels: a module's copy holds back in them once it enters the context.
    tn_impl::held_back_accessor held_back = tn_impl::held_back_in_use();

    process_context();
    // The call stack reserves `stack_size` slots; the fiber stack 64, or a
    // tenth of the size from 1000 on.
    explicit process_context(std::size_t stack_size);
    process_context(process_context const&) = delete;
    process_context& operator=(process_context const&) = delete;

    // A context for one asynchronous call, forked from the current process:
    // it keeps the precision, the import path and the error handlers, and
    // its two events forward to the current process's (which must outlive it).
    static std::unique_ptr<process_context> fork();

    // Makes the context the calling thread's current one in this runtime copy.
    static void enter_on_this_thread(process_context* context) noexcept;

    // Empties the call stack of the current process (and, in the debugger
    // build, its function-name stack).
    static void cleanup_context();

    // The first handler of both events: empties the call stack, collects the
    // registries and ends the process with the code pointed to (0 for null).
    static bool on_process_exit_default_handler(void* code);

    // The initial error handlers: rethrow a copy of a script exception, and a
    // standard exception as a tn::forward_exception with the same text.
    static void std_defalt_exception_handler(std::exception const& error);
    static void tn_defalt_exception_handler(lang_error const& error);
};

static_assert(std::atomic<std::uint8_t>::is_always_lock_free, "the interrupt flag is set from a signal handler");

extern process_context this_process;
extern thread_local constinit process_context* current_process;
}  // namespace tn
