#pragma once

#include "value/api.hpp"

#include <concepts>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace tn_impl {

// An error whose text is a fixed prefix followed by a message, composed once.
class TN_API prefixed_error : public std::exception {
    std::string mWhat;

protected:
    prefixed_error(char const* prefix, std::string const& message);

public:
    const char* what() const noexcept override;
};

} // namespace tn_impl

namespace qel {

// Error of the utility layer, identified by a short code such as "E0006".
class TN_API error : public tn_impl::prefixed_error {
public:
    explicit error(std::string const& code) : prefixed_error("Orvanta Error:", code) {}
};

} // namespace qel

namespace tn {

struct tsym_info;

class TN_API runtime_error : public tn_impl::prefixed_error {
public:
    explicit runtime_error(std::string const& message) : prefixed_error("Runtime Error: ", message) {}
};

class TN_API fatal_error : public tn_impl::prefixed_error {
public:
    explicit fatal_error(std::string const& message) : prefixed_error("Fatal Error: ", message) {}
};

class TN_API internal_error : public tn_impl::prefixed_error {
public:
    explicit internal_error(std::string const& message) : prefixed_error("Internal Error: ", message) {}
};

class TN_API compile_error : public tn_impl::prefixed_error {
public:
    explicit compile_error(std::string const& message) : prefixed_error("Compile Error: ", message) {}
};

// A failure tied to one line of a program: file path, line number and the
// source text of that line, composed once into the text what() returns.
class TN_API exception : public std::exception {
    std::size_t mLine = 0;
    std::string mFile;
    std::string mCode;
    std::string mWhat;
    std::string mStr;

public:
    static std::string compose_what(std::string const& file, std::size_t line,
                                    std::string const& code, std::string const& what);
    static std::string compose_what_internal(std::string const& file, std::string const& what);

    exception(std::size_t line, std::string file, std::string code, std::string what);

    const char* what() const noexcept override;

    // Rewrites the text so that it names the source position a symbol map
    // gives for this error's line. The map type belongs to the compiler; this
    // only needs it to be complete where it is called.
    template <typename Info>
        requires std::same_as<Info, tsym_info>
    void relocate_to_tsym(Info const& info)
    {
        relocate(info.file, info.map, info.codes);
    }

    // The relocation itself, over the three parts of a symbol map: the source
    // file name, one entry per compiled line (0: no source line, else the
    // source line counted from 1) and the source lines. Throws fatal_error and
    // leaves the text unchanged when the map does not cover this error.
    void relocate(std::string const& source_file, std::vector<std::size_t> const& line_map,
                  std::vector<std::string> const& source_lines);
};

// Carries the text of a standard exception that escaped a native call.
class TN_API forward_exception : public std::exception {
    std::string mWhat;

public:
    explicit forward_exception(char const* text);
    const char* what() const noexcept override;
};

// The exception of the script language: the only kind a script can catch.
class TN_API lang_error {
    std::string mWhat;

public:
    explicit lang_error(std::string const& message);
    const char* what() const noexcept;
};

} // namespace tn
