// The command table and every command but "run".
#include <algorithm>
#include <cctype>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "breakpoints.hpp"
#include "command_loop.hpp"
#include "debugger_state.hpp"
#include "instance/context.hpp"
#include "instance/process_context.hpp"
#include "run_command.hpp"
#include "run_control.hpp"
#include "terminal_input.hpp"
#include "value/error.hpp"

namespace tn_dbg {
namespace {
// Without a run, the error raised here is caught by the command loop, which prints it and shows
// the prompt again.
void require_running() {
    if (!running()) throw tn::runtime_error("Please launch a interpreter instance first.");
}

void print_invalid(std::string const& argument) { std::cout << "Invalid option: \"" << argument << '"' << std::endl; }

bool quit(std::string const&) {
    // With no script running, false ends the top-level loop at once and no question is asked.
    if (!running()) return false;
    std::cout << "An interpreter instance is running, do you really want to quit?\n"
                 "Press (y) to confirm or press any other key to cancel."
              << std::endl;
    // Upper and lower case Y both confirm; another key returns to the prompt with the run still
    // stopped where it was.
    if (std::tolower(read_key()) != 'y') return true;
    // Set ahead of the exit event, so the request is already recorded if a handler of the event
    // raises an error.
    quit_sig = true;
    int code = 0;
    tn::current_process->on_process_exit.touch(&code);
    return false;
}

bool help(std::string const&) {
    std::cout << "Command           Shortcut    Function\n"
                 "\n"
                 "quit                     q    Exit the debugger\n"
                 "help                     h    Show help infomation\n"
                 "next                     n    Execute next statement\n"
                 "step                     s    Execute next statement and step into function\n"
                 "continue                 c    Continue execute program until next breakpint gets hit\n"
                 "backtrace               bt    Show stack backtrace\n"
                 "break [line|function]    b    Set breakpoint at specific line or function\n"
                 "lsbreak                 lb    List all breakpoints\n"
                 "rmbreak [id]            rb    Remove specific breakpoint\n"
                 "print [expression]       p    Evaluate the value of expression\n"
                 "optimizer [on|off]       o    Turn on or turn off the optimizer\n"
                 "run <...>                r    Run program with specific arguments\n"
                 "\n"
              << std::flush;
    return true;
}

// Returning false leaves the loop at the stop, and the script goes on with stepping still on.
// Since step_into_function is false here, deeper statements are passed over: after a stop at depth
// 2, a call running at depth 3 does not stop, but the next statement at depth 2 or less does.
bool next(std::string const&) {
    require_running();
    return false;
}

bool step(std::string const&) {
    require_running();
    // Lets the next stop be deeper than the current one. The step hook clears the flag when it
    // stops, so it holds for a single step.
    step_into_function = true;
    return false;
}

bool continue_run(std::string const&) {
    require_running();
    // With stepping off, the script runs on until a line breakpoint or a flagged function turns it
    // on again.
    set_stepping(false);
    return false;
}

bool backtrace(std::string const&) {
    require_running();
    auto const& names = tn::current_process->function_name_stack;
    // The innermost call is at the end of the stack, so walking backwards prints it first; the
    // line for main is added below as the outermost level.
    for (auto name = names.rbegin(); name != names.rend(); ++name) std::cout << **name << '\n';
    std::cout << "function main()" << std::endl;
    return true;
}

bool set_break(std::string const& argument) {
    // Digits and spaces alone mean a line number. An empty argument passes this test too and is
    // turned down by std::stoul below.
    bool const names_line = std::all_of(argument.begin(), argument.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0 || std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (names_line) {
        unsigned long line = 0;
        try {
            line = std::stoul(argument, nullptr, 10);
        } catch (std::logic_error const&) {
            // Both errors std::stoul raises, for missing digits and for a number too large, derive
            // from std::logic_error and end here.
            print_invalid(argument);
            return true;
        }
        std::cout << "Breakpoint " << breakpoints.add_line(line) << " has been set." << std::endl;
    } else if (running()) {
        // During a run the name can be evaluated at once, so the breakpoint gets the function
        // itself. If the evaluation or the check in add_function fails, no entry is made and no id
        // is used up; the command loop then passes the error on to the script.
        std::size_t const id = breakpoints.add_function(tn::eval_global_name(context, argument));
        std::cout << "Breakpoint " << id << " has been set." << std::endl;
    } else {
        // Without a run there is nothing to evaluate, so the name is kept until a function of that
        // name is defined. `break f` gives two words, the script path and `f`; `break f g` gives
        // three and is rejected.
        tn_impl::array_type const words = split(argument);
        // The first word of split is the script path.
        if (words.size() != 2) {
            print_invalid(argument);
            return true;
        }
        std::size_t const id = breakpoints.add_pending(words[1].const_val<std::string>());
        std::cout << "Breakpoint " << id << " pending." << std::endl;
    }
    return true;
}

bool list_breaks(std::string const&) {
    breakpoints.list();
    std::cout << std::flush;
    return true;
}

bool remove_break(std::string const& argument) {
    // An id that no entry has changes nothing. Text that is no number raises, and the command loop
    // deals with the error.
    breakpoints.remove(std::stoul(argument, nullptr, 10));
    return true;
}

bool optimizer(std::string const& argument) {
    // The setting is read when a run starts, so it is refused while one is in progress.
    if (running())
        std::cout << "Runtime Error: Can not tuning optimizer while interpreter is running." << std::endl;
    else if (argument == "on")
        no_optimize = false;
    else if (argument == "off")
        no_optimize = true;
    else
        std::cout << "Invalid option: \"" << argument << "\". Use \"on\" or \"off\"." << std::endl;
    return true;
}

bool run(std::string const& arguments) {
    // There is one `context` for the running script, so a second run has to wait until the first
    // has ended.
    if (running()) {
        std::cout << "Runtime Error: Can not run two or more instance at the same time." << std::endl;
        return true;
    }
    return run_script(arguments);
}

bool print(std::string const& expression) {
    if (!running()) {
        std::cout << "Runtime Error: Please launch a interpreter instance first." << std::endl;
        return true;
    }
    // The value is written to a buffer first, so an error in the middle of printing it leaves no
    // partial output before the failure message.
    std::ostringstream text;
    try {
        text << tn::eval(context, expression);
    } catch (std::exception const& error) {
        // Errors that mention the interrupt or exit word are passed on, so that they can still end
        // the run. Others stop here: if they reached the command loop it would rethrow them into
        // the script, and a mistyped expression would disturb the run.
        if (mentions(error.what(), interrupt_word) || mentions(error.what(), exit_word)) throw;
        std::cout << "Evaluation Failed: " << error.what() << std::endl;
        return true;
    }
    std::cout << text.str() << std::endl;
    return true;
}
}  // namespace

void register_commands() {
    struct command {
        char const* word;
        char const* brief;
        command_handler handler;
    };
    // Full and short words share one map, so each must be unique across both columns; with a
    // duplicate, the later row would win.
    command const table[] = {
        {"quit", "q", quit},
        {"help", "h", help},
        {"next", "n", next},
        {"step", "s", step},
        {"continue", "c", continue_run},
        {"backtrace", "bt", backtrace},
        {"break", "b", set_break},
        {"lsbreak", "lb", list_breaks},
        {"rmbreak", "rb", remove_break},
        {"optimizer", "o", optimizer},
        {"run", "r", run},
        {"print", "p", print},
    };
    // insert_or_assign makes a second registration harmless: it replaces the handlers already
    // there.
    for (command const& entry : table) {
        func_map.insert_or_assign(entry.word, entry.handler);
        func_map.insert_or_assign(entry.brief, entry.handler);
    }
}
}  // namespace tn_dbg
