#pragma once
// Command lines ("@" first), as source files and the line interpreter share
// them: the text after "@" with its blanks dropped, split at its first ":"
// into a word and an argument.
#include <string>

#include "compiler/charset.hpp"

namespace tn {
struct command_line {
    std::string word;
    std::string argument;

    explicit command_line(std::string const& text);

    // Obeys "charset" and "require". Returns false for any other word; a
    // refused argument raises tn::exception at `line` of `file`.
    bool obey(charset& set, std::size_t line, std::string const& file) const;
    // Raises the error of a word that is no command here.
    [[noreturn]] void refuse(std::size_t line, std::string const& file) const;
};
}  // namespace tn
