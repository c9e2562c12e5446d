#pragma once
// Grammar method of structure definitions.
#include "compiler/method.hpp"

namespace tn {
// struct E ... end and struct E extends E ... end ("class" too; one object
// per rule, the header's length tells them apart). At compile time the
// block's scope is marked as a structure body, so the rewriter turns member
// names into members of "this".
class method_struct final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    void check_header(std::shared_ptr<context_type> const& context, token_line const& header) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};
}  // namespace tn
