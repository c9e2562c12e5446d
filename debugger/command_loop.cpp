/*
 * Runs one prompt cycle: it reads a line, cuts off the first word, looks that up in func_map and
 * hands the rest to the handler. The handler's result goes back to the caller, which repeats the
 * cycle while it is true. A command's error is logged and printed at the top level, but passes
 * through to the script during a run.
 */
#include "command_loop.hpp"

#include <cctype>
#include <exception>
#include <iostream>

#include "debugger_state.hpp"
#include "error_log.hpp"
#include "instance/process_context.hpp"
#include "instance/run_end.hpp"
#include "value/any.hpp"

namespace tn_dbg {
namespace {
// The cast matters for bytes above 127: a negative char is outside the range std::isspace accepts.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// An interrupt that arrived while the line was read: the interrupt event's
// handlers reset the input and end the cycle with an error.
void take_interrupt() {
    tn::process_context* const process = tn::current_process;
    if ((process->sigint_pending.load() & tn::interrupt_requested) == 0) return;
    // Only the interrupt bit is cleared, so other pending bits survive. It happens before the
    // event because a handler that raises would skip anything placed after it.
    process->sigint_pending.fetch_and(static_cast<std::uint8_t>(~tn::interrupt_requested));
    process->on_process_sigint.touch(nullptr);
}
}  // namespace

bool tarnic_debugger() {
    // std::getline sets the fail state once no input is left, so the following cycle gets here
    // with code 0. A last line without a newline still runs, since it sets only the end-of-file
    // state.
    if (std::cin.fail()) {
        int code = 0;
        tn::process_context::on_process_exit_default_handler(&code);
    }
    std::cout << "> " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    take_interrupt();

    std::size_t word_end = 0;
    while (word_end < line.size() && !is_space(line[word_end])) ++word_end;
    // An empty line, or one that begins with a space, runs nothing and prompts again.
    if (word_end == 0) return true;
    std::string const word = line.substr(0, word_end);
    std::size_t argument_start = word_end;
    while (argument_start < line.size() && is_space(line[argument_start])) ++argument_start;

    auto const command = func_map.find(word);
    if (command == func_map.end()) {
        std::cout << "Undefined command: \"" << word << "\". Try \"help\"." << std::endl;
        return true;
    }
    try {
        // The spaces between word and argument are gone, but trailing ones remain: `break  12 `
        // passes `12 `.
        return command->second(line.substr(argument_start));
    } catch (std::exception const& error) {
        // At a stop the error belongs to the statement the script stopped at.
        if (running()) throw;
        log_command_error(error.what());
        std::cerr << error.what() << std::endl;
        return true;
    }
}

tn_impl::array_type split(std::string const& text) {
    tn_impl::array_type words;
    words.push_back(tn_impl::any::make<std::string>(path));
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && is_space(text[at])) ++at;
        std::size_t const start = at;
        while (at < text.size() && !is_space(text[at])) ++at;
        // Trailing spaces leave `at` equal to `start`, so no empty word is added.
        if (at > start) words.push_back(tn_impl::any::make<std::string>(text.substr(start, at - start)));
    }
    return words;
}
}  // namespace tn_dbg
