/*
 * Carries script exceptions over C++ ones. A throw statement evaluates its tree and raises the
 * lang_error found there; a try statement catches that type alone, keeps a copy beyond the handler
 * and runs the catch body in the scope it opened for the try body. A catch statement run or dumped
 * by itself only raises an error.
 */
#include "interpreter/statement_exception.hpp"

#include <optional>
#include <ostream>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/error.hpp"

namespace tn {
void statement_try::run_impl() {
    debugger_step();
    runtime_type& runtime = instance();
    scope_guard scope(*context);
    // The catch body runs after the handler has ended, so a script exception
    // thrown there is not nested in the caught one.
    std::optional<lang_error> caught;
    try {
        run_statement_list(mTryBody, runtime);
    } catch (lang_error const& error) {
        caught.emplace(error);
    }
    // A try body ended by break, continue or return also leaves here, its flag still set for the
    // loop or call that owns it.
    if (!caught) return;
    domain_manager& storage = runtime.storage;
    // Emptied before the bind: the catch name is added without override and could otherwise clash
    // with a name the try body defined.
    storage.clear_domain();
    storage.add_var_no_return(mCatchName, tn_impl::any(*caught), false);
    caught.reset();
    run_statement_list(mCatchBody, runtime);
}

void statement_try::dump(std::ostream& out) const {
    out << "< Try >\n";
    dump_body(out, mTryBody);
    out << "< Catch: ID = \"" << mCatchName << "\" >\n";
    dump_body(out, mCatchBody);
    out << "< EndTry >\n";
}

void statement_catch::run_impl() { throw runtime_error("Do not allowed standalone catch statement."); }
void statement_catch::dump(std::ostream&) const { throw runtime_error("Do not allowed standalone catch statement."); }

void statement_throw::run_impl() {
    debugger_step();
    tn_impl::any const value = instance().parse_expr(mTree.root(), false);
    if (value.type() != typeid(lang_error)) throw runtime_error("Throwing unsupported exception.");
    throw lang_error(value.const_val<lang_error>());
}

void statement_throw::dump(std::ostream& out) const { dump_tree_line(out, "< Throw: ", mTree, " >\n"); }
}  // namespace tn
