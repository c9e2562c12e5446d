/*
 * Turns each input line into running code or stored state. exec sorts a line by its first
 * non-blank character and hands code to run, which splits the text into token lines; interpret
 * matches each of these to a grammar method and either runs it at once or collects it until the
 * outermost open block closes. The open blocks, the collected lines and the "@begin" text outlive
 * a call of exec, so a failure goes through fail_line, which resets them before the error leaves.
 */
#include "instance/repl.hpp"

#include <cctype>
#include <exception>
#include <utility>

#include "binding/register.hpp"
#include "compiler/command.hpp"
#include "compiler/compiler.hpp"
#include "compiler/method.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "value/held_back.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_base.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"

namespace tn {
namespace {
bool is_blank(char c) {
    // std::isspace is undefined for negative values, hence the cast. Bytes from 0x80 on count as
    // text whatever the locale, so no part of a multibyte character is dropped as a blank.
    auto const byte = static_cast<unsigned char>(c);
    return byte < 0x80 && std::isspace(byte) != 0;
}

// Fires the exit event with exit code 0.
void fire_exit() {
    // The handlers receive a pointer to this local, so it is valid only while touch runs.
    int code = 0;
    current_process->on_process_exit.touch(&code);
}

// After a line, and after a failed one: the values the line's compile made
// become constant, and the names it declared may be declared again.
void end_line(context_type& context) {
    context.compiler->make_pool_constant();
    context.instance->storage.clear_set();
}
}  // namespace

repl::repl(std::shared_ptr<context_type> context) : context(std::move(context)) {
    block_methods.reserve(64);
    // The parameter hides the member and is null once moved from, so the member must be reached
    // through this->.
    this->context->file_path = "<REPL_ENV>";
    this->context->compiler->skip_constant_expressions = false;
    this->context->instance->storage.add_buildin_var(
        "quit", tn_impl::make_native([] { fire_exit(); }, callable::types::normal));
}

void repl::exec(std::string const& line) {
    ++line_num;
    enum { blank, comment, command, code } kind = blank;
    // Code and comments are settled by their first non-blank character. A command reads on to the
    // end of the line and loses its "@" and all blanks: " @ charset: x" leaves "charset:x" in
    // cmd_buff.
    for (char c : line) {
        if (kind == command) {
            if (!is_blank(c)) cmd_buff.push_back(c);
        } else if (!is_blank(c)) {
            kind = c == '#' ? comment : c == '@' ? command : code;
            if (kind != command) break;
        }
    }
    std::deque<std::string>& sources = context->file_buff;
    switch (kind) {
        case blank: return;
        case comment: sources.emplace_back(); return;
        case code:
            // Lines are joined with nothing between them, so statements on separate lines need
            // their own ";". The empty entry keeps a place in the buffer for the line.
            if (multi_line) {
                sources.emplace_back();
                line_buff += line;
                return;
            }
            sources.push_back(line);
            // Taken from the buffer and not from line_num, which also counts lines that add no
            // entry, such as blank ones.
            mSourceLine = sources.size();
            run(line);
            return;
        // cmd_buff is emptied before the command runs, so one that throws leaves no text in front
        // of the next.
        case command: this->command(std::exchange(cmd_buff, std::string())); return;
    }
}

void repl::command(std::string const& text) {
    std::deque<std::string>& sources = context->file_buff;
    // A "begin" inside an open "@begin", or an "end" without one, falls through to the ordinary
    // commands below.
    if (text == "begin" && !multi_line) {
        multi_line = true;
        sources.emplace_back();
        // The joined text is recorded here when "end" runs it, so its errors
        // show the text that failed.
        mSourceLine = sources.size();
        return;
    }
    if (text == "end" && multi_line) {
        // Both the flag and the buffer are reset before the text runs, so the next line starts
        // afresh even if this one fails.
        multi_line = false;
        std::string joined = std::exchange(line_buff, std::string());
        if (!joined.empty()) sources[mSourceLine - 1] = joined;
        run(joined);
        return;
    }
    command_line const parsed(text);
    if (parsed.word == "exit") {
        fire_exit();
    } else if (!parsed.obey(charset, line_num, context->file_path)) {
        parsed.refuse(line_num, context->file_path);
    }
    sources.emplace_back();
}

void repl::run(std::string const& text) {
    if (text.empty()) return;
    try {
        compiler_type& compiler = *context->compiler;
        compiler.constant_pool.clear();
        compiler.pooled_values.clear();
        std::deque<char> const chars(text.begin(), text.end());
        std::deque<token_line> lines;
        // Statements carry the number of the buffer entry that holds their
        // text, so the errors they locate show the line that failed.
        compiler.build_line(chars, lines, mSourceLine, charset);
        // Token lines run one after another: in "a; b; c" a failure of b comes after a has taken
        // effect, and c is not reached.
        for (token_line& line : lines) interpret(text, line);
    } catch (lang_error const&) {
        fail_line(text);
    } catch (std::exception const&) {
        fail_line(text);
    }
}

void repl::interpret(std::string const& text, token_line& line) {
    try {
        instance_type& instance = *context->instance;
        method_base* const method = context->compiler->translator.match(line);
        switch (method->get_type()) {
            case method_types::single_line: {
                statement_base* statement = nullptr;
                bool const is_end = method->get_target_type() == statement_types::end;
                if (block_methods.empty()) {
                    if (is_end) throw runtime_error("Hanging end statement.");
                    method->preprocess(context, line);
                    statement = method->translate(context, line);
                } else {
                    if (is_end) {
                        // The scope is moved out before remove_domain drops it, because
                        // postprocess still needs it. The method is popped before postprocess may
                        // throw; otherwise reset_status would remove this block's scopes a second
                        // time.
                        method_base* const closed = block_methods.back();
                        domain_manager& storage = instance.storage;
                        storage.remove_set();
                        domain_type const domain(std::move(storage.current_domain()));
                        storage.remove_domain();
                        block_methods.pop_back();
                        closed->postprocess(context, domain);
                    } else {
                        method->preprocess(context, line);
                    }
                    block_lines.push_back({line, method});
                    // Inner end lines are collected too. For if, while, end, end the first end
                    // leaves one block open and the second leaves none, so all four lines are
                    // translated as one statement.
                    if (block_methods.empty()) {
                        translator_type::block_lines block = std::move(block_lines);
                        block_lines.clear();
                        statement = translator_type::translate_block(context, block);
                    }
                }
                if (statement != nullptr) {
                    poll_interrupt();
                    if (echo)
                        statement->repl_run_impl();
                    else
                        statement->run_impl();
                    tn_impl::at_statement_end();
                }
                break;
            }
            case method_types::block_start:
                // Pushed before the scopes open and preprocess runs, so that if preprocess throws,
                // reset_status finds the block and removes its scopes.
                block_methods.push_back(method);
                instance.storage.add_domain();
                instance.storage.add_set();
                method->preprocess(context, line);
                block_lines.push_back({line, method});
                break;
            // Called for its effect alone: nothing is run or added to block_lines, even inside an
            // open block.
            case method_types::translate_once: method->translate(context, line); break;
            default: throw runtime_error("Null type of grammar.");
        }
        end_line(*context);
    } catch (lang_error const&) {
        fail_line(text);
    } catch (std::exception const&) {
        fail_line(text);
    }
}

void repl::fail_line(std::string const& text) {
    reset_status();
    try {
        // Rethrows the error being handled to sort it by type; with none being handled this would
        // end the process.
        throw;
    } catch (lang_error const& error) {
        throw fatal_error(std::string("Uncaught exception: ") + error.what());
    } catch (exception const&) {
        // Already located, so it passes unchanged; an error from interpret can arrive here again
        // through the handlers in run.
        throw;
    } catch (std::exception const& error) {
        throw exception(line_num, context->file_path, text, error.what());
    }
}

void repl::reset_status() {
    // The compile-time scopes of the abandoned blocks go too: left open, they
    // would hold every later top-level definition.
    domain_manager& storage = context->instance->storage;
    // Undoes the one scope and one set that interpret opened for each block.
    for (; !block_methods.empty(); block_methods.pop_back()) {
        storage.remove_set();
        storage.remove_domain();
    }
    block_lines.clear();
    multi_line = false;
    line_buff.clear();
    cmd_buff.clear();
    // Comes after the loop, so that clear_set acts on the set left once the blocks' own are gone.
    end_line(*context);
}
}  // namespace tn
