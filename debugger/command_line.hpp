#pragma once
// The debugger's command line: options, usage, version and banner texts.

namespace tn_dbg {
// Reads the options from argv[1] on into the settings and the current
// process context; returns the index of the first argument that is no
// option (argc when none is left). Raises tn::fatal_error
// "argument syntax error." for an unknown or repeated option or a missing
// value.
int tarnic_args(int argc, char** argv);

void print_usage();
void print_version();
void print_banner();
}  // namespace tn_dbg
