#pragma once
// The evaluator tests' fixture: expressions are compiled by the compiler's
// expression entry (parsed and trimmed, not folded) and evaluated by a
// runtime_type whose global scope the test fills.
#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance/context.hpp"
#include "interpreter/runtime.hpp"
#include "value/value.hpp"

namespace evaluator_test {
using tn_impl::any;
using tn_impl::array_type;
using tn_impl::hash_map_type;
using tn::numeric;

// A number as "int 2" or "float 3.5", a string in double quotes, a character
// in single quotes, the empty value as "empty", anything else as its text.
inline std::string describe(any const& value) {
    if (!value.usable()) return "empty";
    if (value.type() == typeid(numeric)) {
        numeric const& number = value.const_val<numeric>();
        return (number.is_integer() ? "int " : "float ") + number.to_string();
    }
    if (value.type() == typeid(std::string)) return '"' + value.const_val<std::string>() + '"';
    if (value.type() == typeid(char)) return std::string("'") + value.const_val<char>() + "'";
    return value.to_string();
}

// A callable value over a native function of the argument vector.
template <typename F>
any native(F function, tn::callable::types kind = tn::callable::types::normal) {
    return any::make_protect<tn::callable>(tn::callable::function_type(std::move(function)), kind);
}

class evaluator : public ::testing::Test {
protected:
    evaluator() { compiler.disable_optimizer = true; }

    // The tree of an expression text.
    tn::expression_tree::iterator compile(std::string_view text) {
        trees.emplace_back();
        compiler.build_expr(std::deque<char>(text.begin(), text.end()), trees.back(), tn::charset::utf8);
        // A compiled program's literals are constants.
        compiler.make_pool_constant();
        compiler.constant_pool.clear();
        return trees.back().root();
    }

    // The value of an expression text.
    any eval(std::string_view text) { return runtime.parse_expr(compile(text)); }

    // describe() of what `evaluate` gives, or the text of the error raised.
    template <typename Evaluate>
    static std::string shown(Evaluate evaluate) {
        try {
            return describe(evaluate());
        } catch (std::exception const& error) {
            return error.what();
        } catch (tn::lang_error const& error) {
            return std::string("lang: ") + error.what();
        }
    }
    std::string show(std::string_view text) {
        return shown([&] { return eval(text); });
    }
    // The expression read as a condition, as "true" or "false".
    std::string show_condition(std::string_view text) {
        return shown([&] { return any(runtime.parse_condition(compile(text))); });
    }
    // The expression evaluated as a statement: "empty", or the error raised.
    std::string show_unused(std::string_view text) {
        return shown([&] {
            runtime.parse_unused(compile(text));
            return any();
        });
    }

    // Evaluates every text in order and shows the last one.
    std::string run(std::initializer_list<std::string_view> texts) {
        std::string last;
        for (std::string_view text : texts) last = show(text);
        return last;
    }

    // A global variable holding `value` itself.
    void define_value(std::string const& name, any const& value) { runtime.storage.add_var(name, value, true); }
    // A global variable holding a copy of an expression's value, as a
    // definition stores it.
    void define(std::string const& name, std::string_view expression) {
        define_value(name, tn::copy(eval(expression)));
    }

    std::shared_ptr<tn::context_type> context = std::make_shared<tn::context_type>();
    tn::compiler_type compiler{context};
    tn::runtime_type runtime{64};
    // The trees live as long as the test: values may refer to their tokens.
    std::deque<tn::expression_tree> trees;
};

struct case_row {
    std::string_view expression;
    std::string expected;
};
}  // namespace evaluator_test
