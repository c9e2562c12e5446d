/*
 * Supplies what statements have in common: storage taken from and returned to the gc registry, a
 * run entry that polls for an interrupt before handing over to the kind's own run_impl, and
 * lookups through the context. The path and package lookups answer with fixed strings when there
 * is no context, while the source text lookup throws.
 */
#include "interpreter/statement_base.hpp"

#include <new>
#include <ostream>
#include <stdexcept>

#include "instance/context.hpp"
#include "interpreter/statement_runner.hpp"

#ifdef TN_DEBUGGER_HOOKS
bool tn_debugger_steps_wanted = true;
#endif

namespace tn {
// Defined apart from the statement kinds, so that whatever only needs the
// registry (collect_garbage) does not pull in the debugger hooks they call.
garbage_collector<statement_base> statement_base::gc;

statement_base::statement_base(std::shared_ptr<context_type> context, token_base const* line_token)
    : context(std::move(context)), line_num(line_token->get_line_num()) {}

statement_base::~statement_base() = default;

void* statement_base::operator new(std::size_t size) { return gc.allocate(size); }

void statement_base::operator delete(void* block) noexcept { gc.release(block); }

void statement_base::dump(std::ostream& out) const { out << "<statement>\n"; }

void statement_base::run() {
    poll_interrupt();
    run_impl();
}

namespace {
// These have static storage because the getters return references.
std::string const unknown_path = "<Unknown>";
std::string const no_package;
}  // namespace

std::string const& statement_base::get_file_path() const {
    return context != nullptr ? context->file_path : unknown_path;
}

std::string const& statement_base::get_package_name() const {
    return context != nullptr ? context->package_name : no_package;
}

std::string const& statement_base::get_raw_code() const {
    if (context == nullptr || line_num == 0 || line_num > context->file_buff.size()) throw std::out_of_range("deque");
    return context->file_buff[line_num - 1];
}
}  // namespace tn
