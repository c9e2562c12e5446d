// tn_dbg: runs one script under the user's commands.
#include <exception>
#include <iostream>

#include "breakpoints.hpp"
#include "command_line.hpp"
#include "command_loop.hpp"
#include "debugger_state.hpp"
#include "error_log.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/paths.hpp"
#include "instance/process_context.hpp"
#include "library/extensions.hpp"
#include "library/file_system.hpp"
#include "library_snapshot.hpp"
#include "run_control.hpp"
#include "signals.hpp"
#include "terminal_input.hpp"
#include "value/error.hpp"

namespace tn_dbg {
namespace {
// The exit event during a run: keeps the code in the context the run
// reports from, not the current one (a worker runs under a fork, which goes
// when the worker ends), and ends the run.
tn::event_type::handler_type debugger_exit_handler(tn::process_context& process) {
    return [&process](void* code) -> bool {
        // The code arrives as a pointer to int and is stored before the throw, because run_script
        // prints process.exit_code after it has caught this error and found exit_word in its text.
        process.exit_code = *static_cast<int*>(code);
        throw tn::fatal_error(exit_word);
    };
}

bool debugger_sigint_handler(void*) { throw tn::fatal_error(interrupt_word); }

// A read cut short by the signal must not look like the end of input.
bool debugger_input_reset_handler(void*) {
    // A read ended by Ctrl+C leaves the end-of-input state on std::cin, and until that is cleared
    // each later read fails at once without reaching the buffer.
    std::cin.clear();
    return false;
}

void tarnic_main(int argc, char** argv) {
    if (argc < 2) throw tn::fatal_error("no input file.");
    int const script = tarnic_args(argc, argv);
    tn::process_context& process = *tn::current_process;
    process.import_path.append(":").append(tn::get_import_path());
    // Help and version are answered before the script is checked, so they work without one.
    if (show_help_info) {
        print_usage();
        return;
    }
    if (show_version_info) {
        print_version();
        return;
    }
    if (script >= argc) throw tn::fatal_error("no input file.");
    // The script must be the last argument: with argc 3 and script 2 the test passes, with argc 4
    // the extra argument is refused.
    if (script + 1 < argc) throw tn::fatal_error("argument syntax error.");

    path = tn::process_path(argv[script]);
    namespace fs = tn_impl::file_system;
    if (!fs::exist(path) || fs::is_dir(path) || !fs::can_read(path)) throw tn::fatal_error("invalid input file.");
    tn::prepend_import_path(path, &process);
    if (!silent) print_banner();

    process.on_process_exit.add_listener(debugger_exit_handler(process));
    process.on_process_sigint.add_listener(debugger_sigint_handler);
    process.on_process_sigint.add_listener(debugger_input_reset_handler);
    register_commands();
    tn_impl::init_extensions();
    // The extensions are set up first, so that the snapshot is taken of the library with them in
    // it.
    save_library_state();
    activate_sigint_handler();

    for (;;) {
        try {
            if (!tarnic_debugger()) return;
        } catch (std::exception const& error) {
            // run_script absorbs an interrupt that ends a run, so this branch serves one raised
            // elsewhere in the command loop. Other errors go on to main and end the debugger.
            if (!mentions(error.what(), interrupt_word)) throw;
            tn::process_context::cleanup_context();
            tn::collect_garbage(context);
            reset_status();
            activate_sigint_handler();
        }
    }
}

void fail(char const* text) {
    log_fatal_error(text);
    std::cerr << text << std::endl;
}

void wait_for_key(int status) {
    std::cerr << "\nProcess finished with exit code " << status << "\n\nPress any key to exit..." << std::endl;
    read_key();
}
}  // namespace
}  // namespace tn_dbg

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // This comes after sync_with_stdio, which may itself replace the buffer of std::cin.
    tn_dbg::install_terminal_input();
    tn_dbg::refresh_step_hook();
    // Status tells only whether the debugger itself failed: a script that exits with 3 still
    // leaves 0 here. The -1 is printed as such, but a POSIX shell sees 255.
    int status = 0;
    try {
        tn_dbg::tarnic_main(argc, argv);
    } catch (std::exception const& error) {
        tn_dbg::fail(error.what());
        status = -1;
    } catch (...) {
        tn_dbg::fail("Uncaught exception: Unknown exception");
        status = -1;
    }
    if (tn_dbg::wait_before_exit) tn_dbg::wait_for_key(status);
    return status;
}
