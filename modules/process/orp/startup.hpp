#pragma once
// Starting a program: the start request, the pipes for the child's standard
// streams, the fork and the report pipe through which a failed start comes
// back to the parent.
#include <string>
#include <unordered_map>
#include <vector>

namespace orp_impl {
// -1: a pipe is made for the stream; anything else is a descriptor the child
// takes as it is.
struct redirect_info {
    int fd = -1;
};

struct process_startup {
    std::vector<std::string> command_line;  // entry 0 is the program name
    std::unordered_map<std::string, std::string> environment;  // the child's whole environment
    std::string work_dir = ".";
    redirect_info stdin_redirect;
    redirect_info stdout_redirect;
    redirect_info stderr_redirect;
    bool merge_output = false;  // standard error goes into the output pipe
};

// The parent's side of a started child; -1 where nothing is open.
struct process_info {
    int pid = -1;
    int stdin_fd = -1;
    int stdout_fd = -1;
    int stderr_fd = -1;
};

// Read end, then write end; -1 marks an end that is not open.
using pipe_pair = int[2];

// Makes a pipe for redirect -1 (both ends close-on-exec and never on the
// standard descriptors 0, 1 and 2); otherwise puts the descriptor into both ends.
bool redirect_or_pipe(redirect_info const& redirect, pipe_pair& pair);

// Fills info, or throws orp::runtime_error leaving nothing open and no child behind.
void create_process(process_startup const& startup, process_info& info);

// `size` once that many bytes have been read, fewer at end of file, -1 on
// an error; interrupted reads are repeated.
long read_fully(int fd, void* buffer, unsigned long size);
}  // namespace orp_impl

namespace orp {
void close_pipe(orp_impl::pipe_pair& pair);

class process_builder {
public:
    // Sets the program name (entry 0 of the command line).
    process_builder& command(std::string const& name);
    // Appends arguments, but only while the command line holds at most one entry.
    process_builder& arguments(std::vector<std::string> const& list);

    orp_impl::process_startup startup;
};
}  // namespace orp
