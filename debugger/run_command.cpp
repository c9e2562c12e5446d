#include "run_command.hpp"

#include <cstdint>
#include <exception>
#include <iostream>

#include "breakpoints.hpp"
#include "clock.hpp"
#include "command_loop.hpp"
#include "compiler/compiler.hpp"
#include "debugger_state.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "instance/run_end.hpp"
#include "library_snapshot.hpp"
#include "run_control.hpp"
#include "signals.hpp"

namespace tn_dbg {
namespace {
// Releases the run's interpreter; the library first, so that values a run
// left in it go while their program still exists. A run end that a
// "finalize" deferred and no statement raised (the finalize ran at the end
// of the run, or during the release) ends nothing more: the run is over.
void release_interpreter() {
    tn::process_context& process = *tn::current_process;
    tn::drop_deferred_run_end(process);
    restore_library_state();
    tn::collect_garbage(context);
    tn::drop_deferred_run_end(process);
}

void end_unexpectedly(std::int64_t start) {
    release_interpreter();
    std::cerr << "\nFatal Error: An exception was detected, the interpreter instance will terminate immediately.\n"
              << "The interpreter instance has exited unexpectedly, up to " << time() - start << "ms." << std::endl;
    reset_status();
}
}  // namespace

bool run_script(std::string const& arguments) {
    tn::process_context& process = *tn::current_process;
    process.exit_code = 0;
    tn::drop_deferred_run_end(process);
    std::int64_t start = 0;
    try {
        context = tn::create_context(split(arguments));
        context->compiler->disable_optimizer = no_optimize;
        if (!tsym_path.empty()) context->compiler->import_tsym(path, tsym_path);
        std::cout << "Compiling..." << std::endl;
        start = time();
        context->instance->compile(path);
        std::cout << "The compiler has exited normally, up to " << time() - start << "ms." << std::endl;
        std::cout << "Launching new interpreter instance..." << std::endl;
        start = time();
        context->instance->interpret();
    } catch (std::exception const& error) {
        if (mentions(error.what(), interrupt_word)) {
            tn::process_context::cleanup_context();
            activate_sigint_handler();
        } else if (!mentions(error.what(), exit_word)) {
            end_unexpectedly(start);
            throw;
        }
    } catch (...) {
        end_unexpectedly(start);
        throw;
    }
    release_interpreter();
    std::cout << "\nThe interpreter instance has exited normally with exit code " << process.exit_code << ", up to "
              << time() - start << "ms." << std::endl;
    reset_status();
    return !quit_sig;
}
}  // namespace tn_dbg
