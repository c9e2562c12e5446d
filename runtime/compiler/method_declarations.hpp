#pragma once
// Grammar methods of single lines over one expression: expression lines, the
// package line, and var, link and constant definitions.
#include "compiler/method.hpp"

namespace tn {
// E: an expression statement; none for a line that is only a constant
// (while the compiler skips constant expressions).
class method_expression final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// package E: names the context's package at once; makes no statement.
class method_package final : public method_base {
public:
    int get_type() const override { return method_types::translate_once; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// var E: checks the definition's shape; the statement copies the values.
class method_var final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// link E: as var; the statement shares the values.
class method_link final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// constant E: every initialiser must have folded to a value; the constants
// are bound at compile time already, so later lines fold them.
class method_constant final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};
}  // namespace tn
