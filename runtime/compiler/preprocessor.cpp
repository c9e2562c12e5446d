/*
 * Cuts a source text into lines and sends the code on them through process_char_buff, so that one
 * token line collects the tokens of the whole text with their line numbers. The constructor walks
 * the characters once and process_endline closes each line; both share the flags that tell a line
 * still blank from a # comment, an @ command or code. Between @begin and @end the lines of code
 * run together into one logical line, which gets its single end-of-line token at @end.
 */
#include <cctype>
#include <exception>

#include "compiler/command.hpp"
#include "compiler/lexer.hpp"
#include "instance/context.hpp"

namespace tn {
namespace {
// Space, tab, vertical tab, form feed, carriage return; never a byte of 0x80 or more.
bool is_blank(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && std::isspace(byte) != 0;
}
}  // namespace

void compiler_type::translate_into_tokens(std::deque<char> const& chars, token_line& tokens, charset set) {
    preprocessor const run(context, *this, chars, tokens, set);
}

compiler_type::preprocessor::preprocessor(std::shared_ptr<context_type> const& context, compiler_type& compiler,
                                          std::deque<char> const& chars, token_line& tokens, charset set) {
    for (char c : chars) {
        if (c == '\n') {
            process_endline(context, compiler, tokens, set);
        } else if (comment_line) {
            continue;
        } else if (command_line) {
            if (!is_blank(c)) command_text.push_back(c);
        } else if (line_start) {
            if (is_blank(c)) continue;
            if (c == '@') {
                command_line = true;
            } else if (c == '#') {
                comment_line = true;
            } else {
                line_start = false;
                line_chars.push_back(c);
                line_text.push_back(c);
            }
        } else {
            line_chars.push_back(c);
            line_text.push_back(c);
        }
    }
    // Closes the last line, which may lack a newline, before the block check, so that an @end
    // there still counts.
    process_endline(context, compiler, tokens, set);
    if (in_block) throw compile_error("Lack of the @end command.");
}

void compiler_type::preprocessor::process_endline(std::shared_ptr<context_type> const& context,
                                                  compiler_type& compiler, token_line& tokens, charset& set) {
    comment_line = false;
    if (command_line) {
        command_line = false;
        obey_command(*context, tokens, set);
        command_text.clear();
    }
    // Still set after a blank, comment or command line. Such a line gets an empty file_buff entry,
    // which keeps the entries in step with the line numbers.
    if (line_start) {
        context->file_buff.emplace_back();
        ++current_line;
        return;
    }
    try {
        compiler.process_char_buff(line_chars, tokens, set);
    } catch (exception const&) {
        throw;
    } catch (std::exception const& error) {
        throw exception(current_line, context->file_path, line_text, error.what());
    }
    for (auto it = tokens.rbegin(); it != tokens.rend() && (*it)->get_type() != token_types::endline; ++it)
        (*it)->set_line_num(current_line);
    if (!in_block) tokens.push_back(new token_endline(current_line));
    context->file_buff.push_back(std::move(line_text));
    last_code_line = current_line;
    ++current_line;
    line_chars.clear();
    line_text.clear();
    line_start = true;
}

void compiler_type::preprocessor::obey_command(context_type const& context, token_line& tokens, charset& set) {
    if (command_text == "begin" && !in_block) {
        in_block = true;
        return;
    }
    if (command_text == "end" && in_block) {
        tokens.push_back(new token_endline(last_code_line));
        in_block = false;
        return;
    }
    tn::command_line const command(command_text);
    if (!command.obey(set, current_line, context.file_path)) command.refuse(current_line, context.file_path);
}
}  // namespace tn
