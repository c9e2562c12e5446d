#pragma once
// A started child: its pipe ends as standard streams, waiting, asking and
// signalling. A child is reaped once its final state (exited, killed,
// dumped) is seen; its code is kept and answers every later question. A
// child dropped before that is left to run and reaped once it ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orp/fd_streams.hpp"
#include "orp/startup.hpp"

namespace orp {
class process {
public:
    struct member_holder {
        explicit member_holder(orp_impl::process_info const& started);
        ~member_holder();
        member_holder(member_holder const&) = delete;
        member_holder& operator=(member_holder const&) = delete;

        orp_impl::process_info info;
        fdostream in_stream;
        fdistream out_stream;
        fdistream err_stream;
        int exit_code = -1;  // the final code once the child is reaped
    };

    explicit process(orp_impl::process_info const& started) : members(std::make_unique<member_holder>(started)) {}

    // Starts `command` (looked up through PATH) with the arguments, working
    // directory ".", an empty environment, every stream piped.
    static process exec(std::string const& command);
    static process exec(std::string const& command, std::vector<std::string> const& argument_list);

    std::unique_ptr<member_holder> members;
};
}  // namespace orp

namespace orp_impl {
// Blocks until the child changes state: its exit status, 128 + the signal
// that killed it, 128 while it is stopped, -1 when its state cannot be
// known. `give_up` is asked before the wait and whenever it wakes without
// news of the child; once it says so the wait returns -1.
int wait_for(orp::process::member_holder& child, std::function<bool()> const& give_up = {});

// Whether the child has ended (a stopped child counts); never blocks.
bool process_exited(orp::process::member_holder& child);

// SIGKILL when forced, SIGTERM otherwise; nothing once the child is reaped.
void terminate_process(orp::process::member_holder const& child, bool force);

// Closes the parent's pipe ends.
void close_process(process_info& info);
}  // namespace orp_impl
