#pragma once
// Grammar methods of plain blocks and namespaces.
#include "compiler/method.hpp"

namespace tn {
// block ... end: the body runs in a scope of its own.
class method_block final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// namespace E ... end: a body of definitions whose names become a namespace.
// What the body makes known at compile time is bound under the name in the
// enclosing compile-time scope when the end line arrives.
class method_namespace final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
    void postprocess(std::shared_ptr<context_type> const& context, domain_type const& domain) override;
};
}  // namespace tn
