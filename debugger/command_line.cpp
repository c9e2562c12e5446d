/*
 * Walks the arguments once, matches each against a table of spellings and applies it straight to
 * the debugger's settings or the current process context. An option that takes a value is
 * remembered, and the next argument goes to it unexamined. The walk stops at the first argument
 * that is no option, which leaves the rest to the caller. Options that change the process context,
 * and the version and banner texts, need tn::current_process to be set beforehand.
 */
#include "command_line.hpp"

#include <iostream>
#include <string>
#include <string_view>

#include "debugger_state.hpp"
#include "instance/paths.hpp"
#include "instance/process_context.hpp"
#include "library/platform.hpp"
#include "value/any.hpp"
#include "value/error.hpp"

namespace tn_dbg {
namespace {
// `count` must stay last, because it gives the size of the array that tracks repeated options; no
// spelling refers to it.
enum class option { help, silent, version, wait_before_exit, tsym, log_path, import_path, stack_resize, count };

struct option_spelling {
    std::string_view full;
    std::string_view brief;
    option which;
    bool takes_value;
};

// Both spellings lead to the same option, so `-s` followed by `--silent` counts as a repeat. The
// last field decides whether the option is applied at once or waits for the next argument.
constexpr option_spelling options[] = {
    {"--help", "-h", option::help, false},
    {"--silent", "-s", option::silent, false},
    {"--version", "-v", option::version, false},
    {"--wait-before-exit", "-w", option::wait_before_exit, false},
    {"--tsym", "-g", option::tsym, true},
    {"--log-path", "-l", option::log_path, true},
    {"--import-path", "-i", option::import_path, true},
    {"--stack-resize", "-S", option::stack_resize, true},
};

[[noreturn]] void syntax_error() { throw tn::fatal_error("argument syntax error."); }

void set_stack_size(std::string const& text) {
    // Text that does not begin with a number makes std::stoul raise here, before the process
    // context has been touched.
    std::size_t const size = std::stoul(text);
    tn::process_context& process = *tn::current_process;
    process.stack_size = size;
    process.stack.reserve(size);
    process.function_name_stack.reserve(size);
    // Fibers get a tenth of the size, with a fixed 64 for small stacks: 5000 gives 500, 1000 gives
    // 100 and 999 gives 64.
    process.fiber_stack.reserve(size < 1000 ? 64 : size / 10);
}

void apply(option which, std::string const& value) {
    switch (which) {
        case option::help: show_help_info = true; break;
        case option::silent: silent = true; break;
        case option::version: show_version_info = true; break;
        case option::wait_before_exit: wait_before_exit = true; break;
        case option::tsym: tsym_path = tn::process_path(value); break;
        case option::log_path: log_path = tn::process_path(value); break;
        // The new path goes behind the existing ones, after a colon, so the paths already present
        // keep their place in front.
        case option::import_path: tn::current_process->import_path.append(":").append(tn::process_path(value)); break;
        case option::stack_resize: set_stack_size(value); break;
        // No table row yields this value; the case only makes the switch cover the whole
        // enumeration.
        case option::count: break;
    }
}
}  // namespace

int tarnic_args(int argc, char** argv) {
    // One flag for each option, shared by its long and short form.
    bool seen[static_cast<int>(option::count)] = {};
    option_spelling const* waiting = nullptr;
    for (int index = 1; index < argc; ++index) {
        std::string_view const argument = argv[index];
        // A value is taken as it stands, even with a leading dash: `-l -s` makes `-s` the log path
        // and does not switch on silent mode.
        if (waiting != nullptr) {
            apply(waiting->which, argv[index]);
            waiting = nullptr;
            continue;
        }
        // For `tn_dbg -s script -v` this returns 2, and `-v` is left unread for the caller. An
        // empty argument also ends the options.
        if (!argument.starts_with('-')) return index;
        option_spelling const* spelling = nullptr;
        // The whole argument has to match, so a form such as `--log-path=x` is unknown and raises
        // the syntax error.
        for (option_spelling const& candidate : options)
            if (argument == candidate.full || argument == candidate.brief) spelling = &candidate;
        if (spelling == nullptr) syntax_error();
        bool& repeated = seen[static_cast<int>(spelling->which)];
        if (repeated) syntax_error();
        // Marked when the option is met, before its value has been read, so the check covers
        // options with and without a value.
        repeated = true;
        if (spelling->takes_value)
            waiting = spelling;
        else
            apply(spelling->which, {});
    }
    // A stack size left without its value is not reported here: start-up
    // then finds no input file.
    if (waiting != nullptr && waiting->which != option::stack_resize) syntax_error();
    // Each argument was an option or the value of one, so nothing is left that could name a
    // script.
    return argc;
}

void print_usage() {
    std::cout << "Usage: tn_dbg [options...] <FILE>\n"
                 "Options:\n"
                 "    Option                Mnemonic   Function\n"
                 "  --help                 -h          Show help infomation\n"
                 "  --silent               -s          Close the command prompt\n"
                 "  --version              -v          Show version infomation\n"
                 "  --wait-before-exit     -w          Wait before process exit\n"
                 "  --tsym         <FILE>  -g <FILE>   Read tSYM from file\n"
                 "  --stack-resize <SIZE>  -S <SIZE>   Reset the size of runtime stack\n"
                 "  --log-path     <PATH>  -l <PATH>   Set the log path\n"
                 "  --import-path  <PATH>  -i <PATH>   Set the import path\n"
                 "\n";
}

void print_version() {
    using namespace tn_impl::platform;
    tn::process_context const& process = *tn::current_process;
    std::cout << "Tarnic Programming Language Debugger\n"
              << "Version: " << process.version << "\n\n"
              << "Metadata:\n"
              << "  Import Path: " << process.import_path << '\n'
              << "  STD Version: " << tn_impl::any(process.std_version) << '\n'
              << "  API Version: 251001\n"
              << "  ABI Version: 251002\n"
              << "  Runtime Env: " << os_name() << '-' << arch_name() << '\n'
              << "  Compile Env: " << compiler_name() << "\n\n";
}

void print_banner() {
    using namespace tn_impl::platform;
    std::cout << "Tarnic Programming Language Debugger\n"
              << "Version: " << tn::current_process->version << " [" << compiler_name() << " on " << os_name()
              << "]" << std::endl;
}
}  // namespace tn_dbg
