#pragma once
// The process-wide interpreter state shared by every program of a process.
// Each runtime copy has one built-in context, tn::this_process; every part of
// the runtime finds the context in use through tn::current_process.
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "value/error.hpp"
#include "value/numeric.hpp"

namespace tn {
struct process_context {
    std::atomic<std::uint8_t> sigint_pending{0};
    std::string version = "3.4.5 Quorel fiber(Stable) Build 1";
    numeric std_version = 251001;
    int output_precision = 8;
    int exit_code = 0;
    std::string import_path = ".";
    std::uint64_t stack_size = 64;

    void (*std_exception_callback)(std::exception const&) = std_defalt_exception_handler;
    void (*lang_exception_callback)(lang_error const&) = tn_defalt_exception_handler;

    process_context() = default;
    process_context(process_context const&) = delete;
    process_context& operator=(process_context const&) = delete;

    // The initial error handlers: rethrow a copy of a script exception, and a
    // standard exception as a tn::forward_exception with the same text.
    static void std_defalt_exception_handler(std::exception const& error);
    static void tn_defalt_exception_handler(lang_error const& error);
};

extern process_context this_process;
extern process_context* current_process;
}  // namespace tn
