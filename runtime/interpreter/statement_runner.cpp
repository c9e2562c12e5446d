/*
 * Slow paths of running a statement: serving a pending interrupt or run end, and locating an
 * error.
 */
#include "interpreter/statement_runner.hpp"

#include "instance/run_end.hpp"
#include "value/error.hpp"

namespace tn {
void take_pending(process_context& process, std::uint8_t pending) {
    if ((pending & interrupt_requested) != 0) {
        // Only the interrupt bit is cleared, and before the event fires, so a request made while
        // handlers run stays pending.
        process.sigint_pending.fetch_and(static_cast<std::uint8_t>(~interrupt_requested), std::memory_order_acq_rel);
        process.on_process_sigint.touch(nullptr);
    }
    if ((pending & run_end_deferred) != 0) raise_deferred_run_end(process);
}

void rethrow_located(statement_base const& statement) {
    try {
        throw;
    } catch (exception const&) {
        throw;
    } catch (std::exception const& error) {
        if (!statement.has_context()) throw;
        throw exception(statement.get_line_num(), statement.get_file_path(), statement.get_raw_code(), error.what());
    }
}
}  // namespace tn
