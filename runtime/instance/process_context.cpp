/*
 * Sets up, forks and tears down process contexts, one of which is current on each thread. A thread
 * starts on the shared this_process; a fork takes its settings from the calling thread's current
 * context, and the result becomes current only on a thread that enters it. The default exit
 * handler flushes the streams, empties the value stack, collects garbage and ends the process.
 */
#include "instance/process_context.hpp"

#include <cstdlib>

#include "instance/collect_garbage.hpp"
#include "library/streams.hpp"

namespace tn {
process_context::process_context() {
#ifdef TN_DEBUGGER_HOOKS
    function_name_stack.reserve(64);
#endif
    sigint_pending.store(0, std::memory_order_seq_cst);
}

process_context::process_context(std::size_t size) : stack_size(size) {
    stack.reserve(size);
#ifdef TN_DEBUGGER_HOOKS
    function_name_stack.reserve(size);
#endif
    if (size >= 1000) fiber_stack.reserve(size / 10);
    sigint_pending.store(0, std::memory_order_seq_cst);
}

std::unique_ptr<process_context> process_context::fork() {
    process_context* parent = current_process;
    // A tenth of the parent's size, or 64 when the parent has less than 1000: 10000 gives 1000,
    // and 999 gives 64.
    auto child = std::make_unique<process_context>(parent->stack_size < 1000 ? 64 : parent->stack_size / 10);
    child->parent = parent;
    child->output_precision = parent->output_precision.load();
    child->import_path = parent->import_path;
    child->thread_counters = parent->thread_counters;
    child->thread_entries = parent->thread_entries;
    child->block_pools = parent->block_pools;
    child->callout_count = parent->callout_count;
    child->held_back = parent->held_back;
    // The parent is captured as a plain pointer, so it must outlive the child's use of these
    // listeners.
    child->on_process_exit.add_listener([parent](void* code) { return parent->on_process_exit.touch(code); });
    child->on_process_sigint.add_listener([parent](void* code) { return parent->on_process_sigint.touch(code); });
    child->std_exception_callback = parent->std_exception_callback;
    child->lang_exception_callback = parent->lang_exception_callback;
    return child;
}

void process_context::enter_on_this_thread(process_context* context) noexcept { current_process = context; }

void process_context::cleanup_context() {
    // Releasing a slot may run script code (a structure's finalizer) that
    // changes the current process, so it is read again every time.
    while (!current_process->stack.empty()) current_process->stack.pop();
#ifdef TN_DEBUGGER_HOOKS
    current_process->function_name_stack.clear();
#endif
}

bool process_context::on_process_exit_default_handler(void* code) {
    // The interrupt event fires without an exit code: that ends with 0.
    int const status = code != nullptr ? *static_cast<int*>(code) : 0;
    tn_impl::iostream_tn_ext::flush_file_streams();
    // The slots go before the collection, because a finalizer run here may still need script
    // objects that the collection destroys.
    cleanup_context();
    collect_garbage();
    std::exit(status);
}

void process_context::std_defalt_exception_handler(std::exception const& error) {
    // Only the message text travels on; the type of the original exception is lost.
    throw forward_exception(error.what());
}

// Throws a copy typed as lang_error, so anything a derived class added is cut off.
void process_context::tn_defalt_exception_handler(lang_error const& error) { throw lang_error(error); }

process_context this_process;
// constinit sets the pointer without run-time initialization, so a new thread has a context to
// point at before it enters one of its own.
thread_local constinit process_context* current_process = &this_process;
}  // namespace tn
