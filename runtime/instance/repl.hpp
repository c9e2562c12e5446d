#pragma once
// The line interpreter: a host feeds a script one input line at a time. Each
// line is compiled and run at once; the lines of a block (if, while, function
// and the rest) are collected until its end line and then run as one
// statement. Expression lines echo "Result: " and their value. Lines that
// begin with "#" are comments; lines that begin with "@" are commands:
// "@begin" ... "@end" joins the lines between them into one text, and
// "@exit", "@charset: <set>" and "@require: <standard>" work as in source
// files. The built-in function quit() fires the exit event.
//
// An error leaves exec (as a located tn::exception) and drops any open
// block and "@begin" text; the next line starts afresh.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "compiler/charset.hpp"
#include "compiler/token.hpp"
#include "compiler/translator.hpp"

namespace tn {
class context_type;
class method_base;

class repl {
public:
    explicit repl(std::shared_ptr<context_type> context);

    // One input line.
    void exec(std::string const& line);
    // A text of one or more lines separated by ";".
    void run(std::string const& text);
    // One token line of `text`.
    void interpret(std::string const& text, token_line& line);
    // Drops any open block with its compile-time scope, and the "@begin" text.
    void reset_status();
    // Inside a handler of a line's error: resets, then raises the error as
    // the line's (a script exception as an uncaught one, a standard error
    // located at the line).
    [[noreturn]] void fail_line(std::string const& text);

    // Lines of the outermost open block with their methods.
    translator_type::block_lines block_lines;
    // Grammar methods of the open blocks, innermost last.
    std::vector<method_base*> block_methods;
    tn::charset charset = tn::charset::utf8;
    // Input lines received, blank ones included.
    std::size_t line_num = 0;
    bool multi_line = false;
    std::string line_buff;
    std::string cmd_buff;
    std::shared_ptr<context_type> context;
    // Statements run in their interactive form: expressions echo their value.
    bool echo = true;

private:
    void command(std::string const& text);
    // The buffer entry that the statements of the text being run refer to.
    std::size_t mSourceLine = 1;
};
}  // namespace tn
