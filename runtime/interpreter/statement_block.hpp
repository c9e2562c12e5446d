#pragma once
// Statements that run a body in a scope of their own: block and namespace.
#include <string>

#include "interpreter/statement_base.hpp"

namespace tn {
// Runs its body in a new scope; stops at a set return, break or continue flag.
class statement_block final : public statement_base {
public:
    statement_block(statement_list body, std::shared_ptr<context_type> context, token_base const* token)
        : statement_base(std::move(context), token), mBody(std::move(body)) {}

    int get_type() const override { return statement_types::block; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    statement_list const& get_body() const noexcept { return mBody; }

private:
    statement_list mBody;
};

// Runs its whole body in a new scope and binds what the body defined, as a
// namespace value, under its name (replacing an existing name).
class statement_namespace final : public statement_base {
public:
    // `name_token` is the identifier that names the namespace.
    statement_namespace(token_base const* name_token, statement_list body, std::shared_ptr<context_type> context,
                        token_base const* token);

    int get_type() const override { return statement_types::namespace_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    std::string const& get_name() const noexcept { return mName; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    std::string mName;
    statement_list mBody;
};
}  // namespace tn
