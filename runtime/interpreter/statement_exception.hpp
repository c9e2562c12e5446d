#pragma once
// Script exceptions: try (with the catch body the try grammar attaches),
// throw, and the catch marker that only the try grammar consumes.
#include <string>

#include "interpreter/statement_base.hpp"

namespace tn {
// Runs the try body in a new scope. A script exception (tn::lang_error)
// leaving it empties that scope, binds an exception value under the catch
// name and runs the catch body in the same scope. Other errors pass through.
class statement_try final : public statement_base {
public:
    statement_try(std::string catch_name, statement_list try_body, statement_list catch_body,
                  std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token),
          mCatchName(std::move(catch_name)),
          mTryBody(std::move(try_body)),
          mCatchBody(std::move(catch_body)) {}

    int get_type() const override { return statement_types::try_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    std::string const& get_catch_name() const noexcept { return mCatchName; }
    statement_list const& get_try_body() const noexcept { return mTryBody; }
    statement_list const& get_catch_body() const noexcept { return mCatchBody; }

private:
    std::string mCatchName;
    statement_list mTryBody;
    statement_list mCatchBody;
};

// The catch line. Running or dumping it outside a try raises
// "Do not allowed standalone catch statement.".
class statement_catch final : public statement_base {
public:
    statement_catch(std::string name, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mName(std::move(name)) {}

    int get_type() const override { return statement_types::catch_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    std::string const& get_name() const noexcept { return mName; }

private:
    std::string mName;
};

// Throws the script exception its value holds; any other value raises
// "Throwing unsupported exception.".
class statement_throw final : public statement_base {
public:
    statement_throw(expression_tree tree, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mTree(std::move(tree)) {}

    int get_type() const override { return statement_types::throw_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    expression_tree const& get_tree() const noexcept { return mTree; }

private:
    expression_tree mTree;
};
}  // namespace tn
