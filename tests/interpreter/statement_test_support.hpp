#pragma once
// The statement tests' fixture: a fresh context whose source file "f" has
// the lines the test gives, expression trees compiled by the context's
// compiler, and statements made by hand on given lines. Everything is
// collected when the test ends.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/statements.hpp"
#include "value/value.hpp"

namespace statement_test {
using tn::expression_tree;
using tn::statement_base;
using tn::statement_list;
using tn_impl::any;

// The text of whatever an action throws, or "no error". A script exception
// gives "lang: " and its message.
template <typename Action>
std::string thrown_text(Action&& action) {
    try {
        action();
    } catch (tn::lang_error const& error) {
        return std::string("lang: ") + error.what();
    } catch (std::exception const& error) {
        return error.what();
    }
    return "no error";
}

// A number's text, a string in double quotes, "empty" for the empty value,
// anything else as its own text.
inline std::string describe(any const& value) {
    if (!value.usable()) return "empty";
    if (value.type() == typeid(std::string)) return '"' + value.const_val<std::string>() + '"';
    return value.to_string();
}

// A protected callable over a native function of the argument vector.
inline any native(std::function<any(std::vector<any>&)> function,
                  tn::callable::types kind = tn::callable::types::normal) {
    return any::make_protect<tn::callable>(tn::callable::function_type(std::move(function)), kind);
}

class statement_fixture : public ::testing::Test {
protected:
    statement_fixture() {
        context->file_path = "f";
        for (int line = 1; line <= 20; ++line) context->file_buff.push_back("line " + std::to_string(line));
        // A script exception value with the given message, and a function
        // that throws one.
        global("error_of", native([](std::vector<any>& args) {
                   return any(tn::lang_error(args.at(0).const_val<std::string>()));
               }));
        global("fail", native([](std::vector<any>& args) -> any {
                   throw tn::lang_error(args.at(0).const_val<std::string>());
               }));
    }
    ~statement_fixture() override {
        while (!tn::current_process->stack.empty()) tn::current_process->stack.pop();
        tn::collect_garbage(context);
    }

    tn::instance_type& instance() { return *context->instance; }
    tn::domain_manager& storage() { return instance().storage; }

    // The tree of an expression text, compiled (and folded) as a line would be.
    expression_tree tree(std::string_view text) {
        expression_tree result;
        context->compiler->build_expr(std::deque<char>(text.begin(), text.end()), result, tn::charset::utf8);
        return result;
    }

    // A token carrying a line number, as grammar methods pass to statements.
    static tn::token_base* at(std::size_t line) { return new tn::token_endline(line); }

    tn::statement_base* expression(std::size_t line, std::string_view text) {
        return new tn::statement_expression(tree(text), context, at(line));
    }

    // Binds a value in the innermost domain, replacing an existing name.
    void global(std::string const& name, any const& value) { storage().add_var(name, value, true); }
    any value_of(std::string const& name) { return storage().get_var(name); }
    // describe() of a variable's value, or the lookup's error text.
    std::string show(std::string const& name) {
        std::string text;
        std::string const error = thrown_text([&] { text = describe(value_of(name)); });
        return error == "no error" ? text : error;
    }

    // Runs a list as a top-level list does: the runner, with located errors.
    std::string run(statement_list const& list) {
        return thrown_text([&] { tn::run_statement_list(list, instance()); });
    }

    static std::string dumped(statement_base const* statement) {
        std::ostringstream out;
        statement->dump(out);
        return out.str();
    }

    // The text of a located error at line `line` of "f".
    std::string located(std::size_t line, std::string const& message) {
        return tn::exception(line, "f", "line " + std::to_string(line), message).what();
    }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
};
}  // namespace statement_test
