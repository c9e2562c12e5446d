#pragma once
// Grammar methods of function definitions and return lines.
#include "compiler/method.hpp"

namespace tn {
// function E ... end, and function E override ... end (one object per
// rule; the header's length tells them apart). At compile time the
// parameters are declared in the function block's scope.
class method_function final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// return E
class method_return final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// return: returns null.
class method_return_no_value final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};
}  // namespace tn
