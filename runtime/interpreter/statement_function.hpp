#pragma once
// The function definition statement: binds a protected callable over a copy
// of its function under the name in the innermost scope (replacing an
// existing name only with override).
#include <string>
#include <vector>

#include "interpreter/function.hpp"
#include "interpreter/statement_base.hpp"

namespace tn {
class statement_function final : public statement_base {
public:
#ifdef TN_DEBUGGER_HOOKS
    // `display_name` is the function's display text, "function f(a, b)".
    statement_function(std::string name, std::string display_name, std::vector<std::string> parameters,
                       statement_list body, bool is_override, bool variadic, std::shared_ptr<context_type> context,
                       token_base const* token);
#else
    statement_function(std::string name, std::vector<std::string> parameters, statement_list body,
                       bool is_override, bool variadic, std::shared_ptr<context_type> context,
                       token_base const* token);
#endif

    int get_type() const override { return statement_types::function; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    // The structure grammar makes a body's functions members: it gives the
    // function its reserved parameter, then sets the member flag, so the
    // bound value is a member function.
    function& get_function() noexcept { return mFunction; }
    void set_member() noexcept { mIsMember = true; }

    std::string const& get_name() const noexcept { return mName; }
    bool is_override() const noexcept { return mIsOverride; }
    bool is_member() const noexcept { return mIsMember; }
    // The parameters as written (without a member's reserved one).
    std::vector<std::string> const& get_parameters() const noexcept { return mParameters; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    std::string mName;
    function mFunction;
    bool mIsOverride;
    bool mIsMember = false;
    std::vector<std::string> mParameters;
    statement_list mBody;
#ifdef TN_DEBUGGER_HOOKS
    std::string mDisplayName;
#endif
};
}  // namespace tn
