#pragma once
// Statements that leave a construct by setting a flag of the instance:
// break, continue and return. The enclosing lists stop; the loop or the call
// that owns the flag consumes it.
#include "interpreter/statement_base.hpp"

namespace tn {
class statement_break final : public statement_base {
public:
    statement_break(std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token) {}

    int get_type() const override { return statement_types::break_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;
};

class statement_continue final : public statement_base {
public:
    statement_continue(std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token) {}

    int get_type() const override { return statement_types::continue_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;
};

// Stores its value in the innermost return slot of the current process's
// call stack and sets the return flag. Outside a script call it raises
// "Return outside function." without evaluating its value.
class statement_return final : public statement_base {
public:
    statement_return(expression_tree tree, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mTree(std::move(tree)) {}

    int get_type() const override { return statement_types::return_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    expression_tree mTree;
};
}  // namespace tn
