/*
 * Builds the script function once, when the statement is constructed, and binds a callable over it
 * each time the statement runs. The parameters and body are also kept beside the function, for the
 * accessors and the dump.
 */
#include "interpreter/statement_function.hpp"

#include <ostream>

#include "interpreter/statement_dump.hpp"
#include "interpreter/statement_runner.hpp"
#include "value/callable.hpp"

namespace tn {
#ifdef TN_DEBUGGER_HOOKS
// Initialisation follows the declaration order in the class: mFunction comes before mParameters,
// mBody and mDisplayName, so it reads the arguments before they are moved from. Declaring it after
// them would build the function from emptied values. The base takes a copy of context for the same
// reason.
statement_function::statement_function(std::string name, std::string display_name,
                                       std::vector<std::string> parameters, statement_list body, bool is_override,
                                       bool variadic, std::shared_ptr<context_type> context, token_base const* token)
    : statement_base(context, token),
      mName(std::move(name)),
      mFunction(function::defined(std::move(context), parameters, body, variadic, display_name)),
      mIsOverride(is_override),
      mParameters(std::move(parameters)),
      mBody(std::move(body)),
      mDisplayName(std::move(display_name)) {
    mFunction.set_declaration(this);
}
#else
// The same order applies here: the function is built before parameters and body are moved.
statement_function::statement_function(std::string name, std::vector<std::string> parameters, statement_list body,
                                       bool is_override, bool variadic, std::shared_ptr<context_type> context,
                                       token_base const* token)
    : statement_base(context, token),
      mName(std::move(name)),
      mFunction(function::defined(std::move(context), parameters, body, variadic)),
      mIsOverride(is_override),
      mParameters(std::move(parameters)),
      mBody(std::move(body)) {}
#endif

void statement_function::run_impl() {
    debugger_step();
    using kind = callable::types;
    // The kind is chosen on each run, not in the constructor, because set_member can only be
    // called once the statement exists.
    tn_impl::any const value = tn_impl::any::make_protect<callable>(mFunction, mIsMember ? kind::member_fn : kind::normal);
    domain_manager& storage = instance().storage;
#ifdef TN_DEBUGGER_HOOKS
    // Runs before the name is bound, and only for non-member functions defined at global scope.
    if (!mIsMember && storage.at_global_scope()) tn_debugger_func_breakpoint(mName, value);
#endif
    storage.add_var_no_return(mName, value, mIsOverride);
}

void statement_function::dump(std::ostream& out) const {
    out << "< BeginFunction: ID = \"" << mName << "\"" << (mIsOverride ? ", Override = True >\n" : ", Override = False >\n")
        << "< FunctionArgs = {";
    // For parameters a and b this writes < ID = "a" >< ID = "b" > between the braces, with no
    // separator.
    for (std::string const& parameter : mParameters) out << "< ID = \"" << parameter << "\" >";
    out << "} >\n< Body >\n";
    dump_body(out, mBody);
    out << "< EndFunction >\n";
}
}  // namespace tn
