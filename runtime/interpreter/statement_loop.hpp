#pragma once
// Loops: while, the endless loop, the loop closed by until, for and foreach.
// A loop opens one scope for all of its passes (a for loop a second one for
// its body) and re-enters it after each pass, so the body's definitions
// rebind in place instead of clashing. A loop consumes the break and continue
// flags set inside its body; a set return flag ends it and stays set.
#include <string>

#include "interpreter/statement_base.hpp"
#include "value/domain.hpp"

namespace tn {
// Runs its body while the condition is true.
class statement_while final : public statement_base {
public:
    statement_while(expression_tree condition, statement_list body, std::shared_ptr<context_type> context,
                    token_base const* token)
        : statement_base(std::move(context), token), mCondition(std::move(condition)), mBody(std::move(body)) {}

    int get_type() const override { return statement_types::while_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_condition() const noexcept { return mCondition; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    expression_tree mCondition;
    statement_list mBody;
};

// Runs its body until return, break or an error ends it.
class statement_loop final : public statement_base {
public:
    statement_loop(statement_list body, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mBody(std::move(body)) {}

    int get_type() const override { return statement_types::loop; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    statement_list const& get_body() const noexcept { return mBody; }

private:
    statement_list mBody;
};

// Runs its body, then tests the until condition in the loop's scope (it sees
// what the body defined); the body always runs at least once.
class statement_loop_until final : public statement_base {
public:
    statement_loop_until(expression_tree condition, statement_list body, std::shared_ptr<context_type> context,
                         token_base const* token)
        : statement_base(std::move(context), token), mCondition(std::move(condition)), mBody(std::move(body)) {}

    int get_type() const override { return statement_types::loop; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_condition() const noexcept { return mCondition; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    expression_tree mCondition;
    statement_list mBody;
};

// for initialiser, condition, increment: the initialiser defines the loop
// variable in an outer scope; the body runs in an inner one. continue still
// runs the increment.
class statement_for final : public statement_base {
public:
    // The initialiser, the condition and the increment, in this order.
    statement_for(tree_list header, statement_list body, std::shared_ptr<context_type> context,
                  token_base const* token);

    int get_type() const override { return statement_types::for_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    tree_list const& get_header() const noexcept { return mHeader; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    tree_list mHeader;
    statement_list mBody;
};

// foreach name in target: walks a string, list, array, hash set, hash map or
// range; any other target raises "Unsupported type(foreach)".
class statement_foreach final : public statement_base {
public:
    statement_foreach(std::string const& name, expression_tree target, statement_list body,
                      std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token),
          mName(name),
          mTarget(std::move(target)),
          mBody(std::move(body)) {}

    int get_type() const override { return statement_types::foreach; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    std::string const& get_name() const noexcept { return mName.get_id(); }
    expression_tree const& get_target() const noexcept { return mTarget; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    // The iteration variable; the reference remembers the loop scope's slot,
    // so binding it on each pass needs no lookup by name.
    var_id mName;
    expression_tree mTarget;
    statement_list mBody;
};
}  // namespace tn
