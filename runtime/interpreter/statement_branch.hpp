#pragma once
// Branches: if, if with else, switch, and the else, case and default markers
// that only the if and switch grammars consume.
#include <memory>

#include "interpreter/statement_base.hpp"
#include "value/phmap.hpp"

namespace tn {
class statement_block;

// Runs its body in a new scope when the condition is true; a condition that
// is not a boolean raises "E0006".
class statement_if final : public statement_base {
public:
    statement_if(expression_tree condition, statement_list body, std::shared_ptr<context_type> context,
                 token_base const* token)
        : statement_base(std::move(context), token), mCondition(std::move(condition)), mBody(std::move(body)) {}

    int get_type() const override { return statement_types::if_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_condition() const noexcept { return mCondition; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    expression_tree mCondition;
    statement_list mBody;
};

// As if, running the else body in a scope of its own when the condition is false.
class statement_ifelse final : public statement_base {
public:
    statement_ifelse(expression_tree condition, statement_list body, statement_list else_body,
                     std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token),
          mCondition(std::move(condition)),
          mBody(std::move(body)),
          mElseBody(std::move(else_body)) {}

    int get_type() const override { return statement_types::if_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_condition() const noexcept { return mCondition; }
    statement_list const& get_body() const noexcept { return mBody; }
    statement_list const& get_else_body() const noexcept { return mElseBody; }

private:
    expression_tree mCondition;
    statement_list mBody;
    statement_list mElseBody;
};

// Runs the block of the case whose tag equals the condition's value, else the
// default block when there is one. Never falls through, sets or clears no flag.
class statement_switch final : public statement_base {
public:
    using case_table = phmap::flat_hash_map<tn_impl::any, statement_block*>;

    // `default_block` is null when the switch has no default.
    statement_switch(expression_tree condition, statement_block* default_block, case_table cases,
                     std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token),
          mCondition(std::move(condition)),
          mDefault(default_block),
          mCases(std::move(cases)) {}

    int get_type() const override { return statement_types::switch_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_condition() const noexcept { return mCondition; }
    statement_block* get_default() const noexcept { return mDefault; }
    case_table const& get_cases() const noexcept { return mCases; }

private:
    expression_tree mCondition;
    statement_block* mDefault;
    case_table mCases;
};

// The else line. Running or dumping it outside an if raises
// "Do not allowed standalone else statement.".
class statement_else final : public statement_base {
public:
    // Without a context: its error cannot be located at it and passes on to
    // the enclosing statement.
    statement_else() noexcept = default;
    statement_else(std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token) {}

    int get_type() const override { return statement_types::else_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;
};

// A case line with its body, held as a block. Standalone use raises
// "Do not allowed standalone case statement.".
class statement_case final : public statement_base {
public:
    // Keeps a copy of the tag; the body becomes a new block with the same
    // context and line.
    statement_case(tn_impl::any const& tag, statement_list body, std::shared_ptr<context_type> context,
                   token_base const* token);

    int get_type() const override { return statement_types::case_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    tn_impl::any const& get_tag() const noexcept { return mTag; }
    statement_block* get_block() const noexcept { return mBlock; }

private:
    tn_impl::any mTag;
    statement_block* mBlock;
};

// A default line with its body, held as a block. Standalone use raises
// "Do not allowed standalone default statement.".
class statement_default final : public statement_base {
public:
    statement_default(statement_list body, std::shared_ptr<context_type> context, token_base const* token);

    int get_type() const override { return statement_types::default_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    statement_block* get_block() const noexcept { return mBlock; }

private:
    statement_block* mBlock;
};
}  // namespace tn
