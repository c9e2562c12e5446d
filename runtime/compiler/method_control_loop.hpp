#pragma once
// Grammar methods of loops: while, loop closed by end or until, for and
// foreach with their one-line do forms, break and continue. A while or until
// condition the folder reduced to a constant is decided at compile time.
#include "compiler/method.hpp"

namespace tn {
// while E ... end: a while loop; an endless loop when the condition is the
// constant true, nothing when it is false.
class method_while final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// loop ... end, or loop ... until E.
class method_loop final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    // Closed by end: an endless loop.
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
    // Closed by until: a loop that tests `condition` after each pass; a
    // constant true makes a block that runs once, a constant false an
    // endless loop.
    statement_base* translate_until(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body, expression_tree const& condition);
};

// until E: closes a loop block, which it translates with its condition.
class method_until final : public method_end {
public:
    void check_block(method_base const* block) const override;
    statement_base* translate_end(method_base* block, std::shared_ptr<context_type> const& context,
                                  token_line const& header, statement_list body, token_line const& end_line) override;
};

// for I, C, N ... end: declares the loop variable of the initialiser I in the
// block's compile-time scope.
class method_for final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// for I, C, N do E: the same loop with one expression as its body.
class method_for_do final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// foreach X in T ... end: declares X in the block's compile-time scope.
class method_foreach final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// foreach X in T do E: the same loop with one expression as its body.
class method_foreach_do final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

class method_break final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

class method_continue final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};
}  // namespace tn
