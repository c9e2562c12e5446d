/*
 * Holds the process library's shared event emitter, its handler mismatch error and its type name
 * demangler.
 */
#include "orp/error.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace orp {
namespace event {
orp_impl::event_emitter_fast_impl::event_emitter core_event;
}

// Defined here because error.hpp includes event.hpp, which therefore can only declare it.
void throw_mismatched_handler() { throw_ex<runtime_error>("Invalid call to event handler: mismatched argument list"); }

std::string cxx_demangle(char const* name) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}
}  // namespace orp
