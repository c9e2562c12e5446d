#pragma once
// Host functions: the installation root, the import path and the command
// line as script values.
#include <deque>
#include <string>

#include "value/any.hpp"

namespace tn {
struct process_context;

// The text between the first and the last double quote, or the text itself
// when it has none; a single double quote raises tn::fatal_error
// "argument syntax error.".
std::string process_path(std::string const& path);

// The installation root: $TARNIC_HOME, else the user's home directory
// followed by "/.tarnic". A user without a password entry falls back to
// $HOME, then to "".
std::string get_sdk_path();

// The default import path: $TN_IMPORT_PATH (when set), then the root's and
// the application bundle's "imports" directories, separated by ":".
std::string get_import_path();

// Puts the directory of the script in front of the context's import path.
// A relative path is taken from the working directory; an empty one changes
// nothing.
void prepend_import_path(std::string const& script_path, process_context* context);

// One constant string value per argument, the program name first.
std::deque<tn_impl::any> parse_cmd_args(int count, char** arguments);
}  // namespace tn
