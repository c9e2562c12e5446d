#pragma once
// The error log named by --log-path. The command loop appends one line per
// error to a file it truncates on its first error; an error that ends the
// program replaces the file's content with its text alone.
#include <string>

namespace tn_dbg {
// Records the text of an error a command raised (when a log is set).
void log_command_error(char const* text);
// Writes the error that ends the program (when a log is set).
void log_fatal_error(char const* text);
}  // namespace tn_dbg
