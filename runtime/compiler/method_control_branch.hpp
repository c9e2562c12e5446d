#pragma once
// Grammar methods of branches: if with its else line, switch with its case
// and default blocks. A condition the folder reduced to a constant chooses
// the branch at compile time.
#include "compiler/method.hpp"

namespace tn {
// if E ... [else ...] end: an if, an if-else, a plain block of the chosen
// branch, or nothing at all when a constant condition leaves no branch.
class method_if final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// else: divides an if block. Names declared before it are forgotten at
// compile time; the marker it makes only serves the if method.
class method_else final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// switch E ... end: holds case blocks and at most one default block.
class method_switch final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// case E ... end: the tag must have folded to a value.
class method_case final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void check_header(std::shared_ptr<context_type> const& context, token_line const& header) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// default ... end
class method_default final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};
}  // namespace tn
