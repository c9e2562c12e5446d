#include "error_log.hpp"

#include <fstream>
#include <iostream>

#include "debugger_state.hpp"

namespace tn_dbg {
void log_command_error(char const* text) {
    if (log_path.empty()) return;
    if (!log_stream.is_open()) log_stream.open(log_path, std::ios::out | std::ios::trunc);
    if (!log_stream) {
        std::cerr << "Write log failed." << std::endl;
        return;
    }
    // Flushed per entry, so the log is complete whenever the program ends.
    log_stream << text << std::endl;
}

void log_fatal_error(char const* text) {
    if (log_path.empty()) return;
    // The command loop's stream goes first, so that nothing it still holds
    // is written over the new content.
    log_stream.close();
    std::ofstream log(log_path, std::ios::out | std::ios::trunc);
    if (!log) {
        std::cerr << "Write log failed." << std::endl;
        return;
    }
    log << text;
    log.flush();
}
}  // namespace tn_dbg
