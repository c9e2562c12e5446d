/*
 * Splits a command line at its first colon and carries out the two commands that need only a
 * character set and a version to compare. The constructor strips nothing, so the "@" and the
 * blanks must be gone before it runs. A false result from obey means the word is unknown here, not
 * that it failed.
 */
#include "compiler/command.hpp"

#include <string_view>

#include "value/error.hpp"

namespace tn {
namespace {
// The language standard this front end implements, as "@require" compares it.
constexpr std::string_view language_standard = "251001";
}  // namespace

command_line::command_line(std::string const& text) {
    // "charset:gbk" gives "charset" and "gbk". Without a colon, substr(0, npos) takes the whole
    // text and the argument stays empty.
    auto const colon = text.find(':');
    word = text.substr(0, colon);
    if (colon != std::string::npos) argument = text.substr(colon + 1);
}

bool command_line::obey(charset& set, std::size_t line, std::string const& file) const {
    auto fail = [&](std::string const& message) {
        throw exception(line, file, "@" + word + ": " + argument, message);
    };
    if (word == "charset") {
        if (argument == "ascii")
            set = charset::ascii;
        else if (argument == "utf8")
            set = charset::utf8;
        else if (argument == "gbk")
            set = charset::gbk;
        else
            fail("Unavailable encoding.");
        return true;
    }
    // "251002" is refused, and so is the shorter "26", because '6' sorts after '5'. An empty
    // argument passes.
    if (word == "require") {
        // Plain string order, as the standard has always been compared.
        if (language_standard < argument)
            fail("Newer Language Standard required: " + argument + ", now on " + std::string(language_standard));
        return true;
    }
    return false;
}

void command_line::refuse(std::size_t line, std::string const& file) const {
    throw exception(line, file, "@" + word + (argument.empty() ? "" : ": " + argument),
                    "Wrong grammar for preprocessor command.");
}
}  // namespace tn
