/*
 * Composes the text of the error types when an object is built, so that what() only hands out a
 * stored string. The line-bound exception also keeps its message apart from the finished text,
 * which lets relocate() compose that text again for another source position.
 */
#include "value/error.hpp"

#include <utility>

namespace tn_impl {

prefixed_error::prefixed_error(char const* prefix, std::string const& message) : mWhat(prefix)
{
    mWhat += message;
}

const char* prefixed_error::what() const noexcept
{
    return mWhat.c_str();
}

} // namespace tn_impl

namespace tn {

std::string exception::compose_what(std::string const& file, std::size_t line,
                                    std::string const& code, std::string const& what)
{
    return "File \"" + file + "\", line " + std::to_string(line) + ": " + what + "\n>\t" + code + "\n";
}

std::string exception::compose_what_internal(std::string const& file, std::string const& what)
{
    return "File \"" + file + "\", line <INTERNAL>: " + what + "\n";
}

exception::exception(std::size_t line, std::string file, std::string code, std::string what)
    : mLine(line), mFile(std::move(file)), mCode(std::move(code)), mWhat(std::move(what))
{
    // The initializer list has moved from the parameters, so the text must be built from the
    // members.
    mStr = compose_what(mFile, mLine, mCode, mWhat);
}

const char* exception::what() const noexcept
{
    // The pointer is good only until relocate() replaces mStr or the object dies.
    return mStr.c_str();
}

void exception::relocate(std::string const& source_file, std::vector<std::size_t> const& line_map,
                         std::vector<std::string> const& source_lines)
{
    if (mLine < 1 || mLine > line_map.size())
        throw fatal_error("Invalid line when relocating symbols in tSYM.");
    std::size_t source_line = line_map[mLine - 1];
    if (source_line > source_lines.size())
        throw fatal_error("Broken tSYM file.");
    if (source_line != 0)
        mStr = compose_what(source_file, source_line, source_lines[source_line - 1], mWhat);
    else
        mStr = compose_what_internal(source_file, mWhat);
}

forward_exception::forward_exception(char const* text) : mWhat(text) {}

const char* forward_exception::what() const noexcept
{
    return mWhat.c_str();
}

lang_error::lang_error(std::string const& message) : mWhat(message) {}

const char* lang_error::what() const noexcept
{
    return mWhat.c_str();
}

} // namespace tn
