#pragma once
// The structure definition statement. Building it gives the structure type
// its number; running it records the inheritance and binds the type value,
// whose constructor function is the builder, under the name in the
// innermost scope.
#include <string>

#include "interpreter/statement_base.hpp"
#include "interpreter/struct_builder.hpp"

namespace tn {
class statement_struct final : public statement_base {
public:
    // The parent tree is empty when the structure extends nothing.
    statement_struct(std::string name, expression_tree parent, statement_list body,
                     std::shared_ptr<context_type> context, token_base const* token);

    int get_type() const override { return statement_types::struct_; }
    void run_impl() override;
    void dump(std::ostream& out) const override;

    std::string const& get_name() const noexcept { return mName; }
    struct_builder const& get_builder() const noexcept { return mBuilder; }
    expression_tree const& get_parent() const noexcept { return mParent; }
    statement_list const& get_body() const noexcept { return mBody; }

private:
    std::string mName;
    struct_builder mBuilder;
    expression_tree mParent;
    statement_list mBody;
};
}  // namespace tn
