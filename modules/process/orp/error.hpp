#pragma once
// Errors of the process library: every failure is an orp::runtime_error,
// thrown through throw_ex so that the core event emitter sees it first.
#include <exception>
#include <string>
#include <utility>

#include "orp/event.hpp"

namespace orp {
class runtime_error : public std::exception {
public:
    explicit runtime_error(std::string const& message) : mText("Runtime Error: " + message) {}
    char const* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

namespace event {
extern orp_impl::event_emitter_fast_impl::event_emitter core_event;
}

// Builds the error, lets the "throw_ex" handlers see it, then throws it.
template <typename E, typename... Args>
[[noreturn]] void throw_ex(Args&&... args) {
    E error(std::forward<Args>(args)...);
    event::core_event.emit("throw_ex", error);
    throw error;
}

// A mangled native type name in readable form; other names come back unchanged.
std::string cxx_demangle(char const* name);
}  // namespace orp
