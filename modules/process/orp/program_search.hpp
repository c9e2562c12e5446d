#pragma once
// Finding and running a program in the child. Everything that allocates is
// prepared in the parent before the fork; the child only makes system calls.
#include <string>
#include <vector>

#include "orp/startup.hpp"

namespace orp_impl {
struct exec_plan {
    std::vector<std::string> candidates;  // paths to try in order; empty: name too long
    std::vector<char*> argv;                // the child's argument vector
    std::vector<char*> shell_argv;          // "/bin/sh", the script, argv[1..]
    std::vector<std::string> env_strings;
    std::vector<char*> envp;
};

// The argument and environment vectors and the candidate paths for a start:
// a name with "/" is tried as it stands, a bare name in each directory of
// the host's PATH (":/bin:/usr/bin" without one; an empty entry is ".").
// The plan points into `startup`, which must outlive it.
void prepare_exec(process_startup const& startup, exec_plan& plan);

// Tries every candidate; a file the kernel refuses as a binary runs through
// "/bin/sh". Returns only when all failed, with errno set. Async-signal-safe.
void orp_execvpe(exec_plan& plan);
}  // namespace orp_impl
