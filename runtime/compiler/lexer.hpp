#pragma once
// The preprocessor: splits a source text into physical lines, drops comment
// lines ("#" first), obeys command lines ("@" first), scans code lines and
// records every line's text in the context. Lines between "@begin" and
// "@end" form one statement.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "compiler/compiler.hpp"

namespace tn {
class compiler_type::preprocessor {
public:
    // Does the whole run; the tokens of all code lines are appended to `tokens`.
    preprocessor(std::shared_ptr<context_type> const& context, compiler_type& compiler,
                 std::deque<char> const& chars, token_line& tokens, charset set);

    // Ends one physical line. A "charset" command changes `set` for the
    // lines that follow.
    void process_endline(std::shared_ptr<context_type> const& context, compiler_type& compiler,
                         token_line& tokens, charset& set);

private:
    void obey_command(context_type const& context, token_line& tokens, charset& set);

    std::size_t last_code_line = 1;
    std::size_t current_line = 1;
    bool comment_line = false;
    bool command_line = false;
    bool in_block = false;
    bool line_start = true;
    std::deque<char> line_chars;
    std::string command_text;
    std::string line_text;
};
}  // namespace tn
