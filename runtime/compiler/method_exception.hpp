#pragma once
// Grammar methods of exception handling: try ... catch E ... end, and throw.
#include "compiler/method.hpp"

namespace tn {
// try: the body up to the first catch line is protected, the statements
// after it handle the exception under the catch line's name.
class method_try final : public method_base {
public:
    int get_type() const override { return method_types::block_start; }
    int get_target_type() const override;
    statement_base* translate_block(std::shared_ptr<context_type> const& context, token_line const& header,
                                    statement_list body) override;
};

// catch E: a marker that only the try grammar consumes. The run empties the
// try body's scope before the handler binds E there, so the names declared
// before the line are forgotten at compile time too, and E is declared.
class method_catch final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    void preprocess(std::shared_ptr<context_type> const& context, token_line const& line) override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};

// throw E
class method_throw final : public method_base {
public:
    int get_type() const override { return method_types::single_line; }
    int get_target_type() const override;
    statement_base* translate(std::shared_ptr<context_type> const& context, token_line const& line) override;
};
}  // namespace tn
