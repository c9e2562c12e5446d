// The debugger build of the runtime calls the step hook first in every
// statement kind's run_impl except import. This program links that build
// and defines the hooks as recording stubs.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/compiler.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "instance/process_context.hpp"
#include "interpreter/debugger_hooks.hpp"
#include "interpreter/function.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/statements.hpp"
#include "value/value.hpp"

namespace {
// What the stubs saw: the kind and line of each statement passed to the
// step hook, in order.
std::vector<std::string> steps;
// Optional extra action of a test, run inside the step hook. It may throw, which is how a test
// makes the hook itself fail.
std::function<void(tn::statement_base*)> on_step;
}  // namespace

// Steps are recorded only while this is set (the allocation test clears it).
bool record_steps = true;

void tn_debugger_step_callback(tn::statement_base* statement) {
    if (!record_steps) return;
    steps.push_back(std::to_string(statement->get_type()) + "@" + std::to_string(statement->get_line_num()));
    if (on_step) on_step(statement);
}
// The definitions passed to the breakpoint hook, in order. The stub sets the
// breakpoint flag of each, as the debugger does for a name with a breakpoint.
std::vector<std::pair<std::string, tn_impl::any>> defined_functions;

void tn_debugger_func_breakpoint(std::string const& name, tn_impl::any const& value) {
    defined_functions.emplace_back(name, value);
    if (tn::function* function = tn::script_function_of(value)) function->breakpoint = true;
}
// Defined because the runtime build refers to it; the tests here record nothing from it.
void tn_debugger_func_callback(std::string const&, tn::statement_base*) {}

namespace {
using tn::statement_base;
using tn_impl::any;

// Builds statements by hand from expression text and line numbers, runs them in a context of its
// own and compares the recorded steps.
class StepHook : public ::testing::Test {
protected:
    StepHook() {
        // The recorded steps and the action are globals shared by the tests, so what an earlier
        // test left must go first.
        steps.clear();
        on_step = nullptr;
        context->file_path = std::string("f");
        for (int line = 1; line <= 20; ++line) context->file_buff.push_back("line " + std::to_string(line));
        storage().add_var("fail", any::make_protect<tn::callable>(tn::callable::function_type(
                                      [](std::vector<any>&) -> any { throw tn::lang_error("boom"); })));
    }
    ~StepHook() override {
        // The action is dropped before the cleanup, and values still on the process's stack are
        // popped so that the next test does not start with them.
        on_step = nullptr;
        while (!tn::current_process->stack.empty()) tn::current_process->stack.pop();
        tn::collect_garbage(context);
    }

    tn::domain_manager& storage() { return context->instance->storage; }
    tn::expression_tree tree(std::string const& text) {
        tn::expression_tree result;
        context->compiler->build_expr(std::deque<char>(text.begin(), text.end()), result, tn::charset::utf8);
        return result;
    }
    // The token serves only to give a statement its line number.
    static tn::token_base* at(std::size_t line) { return new tn::token_endline(line); }
    statement_base* expression(std::size_t line, std::string const& text) {
        return new tn::statement_expression(tree(text), context, at(line));
    }
    // Turns the outcome into text that a test can compare. A lang_error is caught first and gets a
    // prefix, so a script exception that escapes the list cannot pass for a runtime error.
    std::string run(tn::statement_list const& list) {
        try {
            tn::run_statement_list(list, *context->instance);
        } catch (tn::lang_error const& error) {
            return std::string("lang: ") + error.what();
        } catch (std::exception const& error) {
            return error.what();
        }
        return "no error";
    }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
};

TEST_F(StepHook, EveryKindButImportStepsOnceBeforeItsOwnWork) {
    storage().add_var("x", any(tn::numeric(0)));
    auto space = std::make_shared<tn::name_space>();
    storage().add_var("ns", tn::make_namespace(space));
    tn::current_process->stack.push(any());
    tn::statement_switch::case_table cases;
    cases.emplace(any(tn::numeric(1)), new tn::statement_block({expression(10, "x")}, context, at(10)));

    tn::statement_list const list = {
        new tn::statement_import({{"imported", any()}}, context, at(1)),
        expression(2, "x"),
        new tn::statement_involve(false, tree("ns"), context, at(3)),
        new tn::statement_var(tree("v = 1"), false, context, at(4)),
        new tn::statement_constant(tree("c = 1"), context, at(5)),
        new tn::statement_block({expression(7, "x")}, context, at(6)),
        new tn::statement_namespace(new tn::token_id("inner"), {}, context, at(8)),
        new tn::statement_switch(tree("1"), nullptr, std::move(cases), context, at(9)),
        new tn::statement_if(tree("true"), {}, context, at(11)),
        new tn::statement_ifelse(tree("false"), {}, {}, context, at(12)),
        new tn::statement_try("e", {expression(14, "fail()")}, {expression(15, "e")}, context, at(13)),
        new tn::statement_continue(context, at(16)),
    };
    EXPECT_EQ(run(list), "no error");
    // The case block is a block statement run through run(): it steps too.
    EXPECT_EQ(steps, (std::vector<std::string>{"1@2", "4@3", "7@4", "7@5", "5@6", "1@7", "6@8", "12@9", "5@10",
                                               "1@10", "10@11", "10@12", "26@13", "1@14", "1@15", "21@16"}));
    // The flag set by the last statement outlives the run and would carry over into the next one.
    context->instance->continue_flag = false;

    // Break, return and throw each end a list, so they run one at a time. The number in `x` cannot
    // be thrown and gives a runtime error, yet "28@3" is still recorded because the hook comes
    // first.
    steps.clear();
    EXPECT_EQ(run({new tn::statement_break(context, at(1))}), "no error");
    context->instance->break_flag = false;
    EXPECT_EQ(run({new tn::statement_return(tree("1"), context, at(2))}), "no error");
    context->instance->return_flag = false;
    EXPECT_EQ(run({new tn::statement_throw(tree("x"), context, at(3))}),
              "File \"f\", line 3: Runtime Error: Throwing unsupported exception.\n>\tline 3\n");
    EXPECT_EQ(steps, (std::vector<std::string>{"20@1", "24@2", "28@3"}));
}

TEST_F(StepHook, AHooksErrorLeavesTheStatementBeforeItsWork) {
    storage().add_var("x", any(tn::numeric(0)));
    on_step = [](statement_base* statement) {
        if (statement->get_line_num() == 2) throw tn::runtime_error("stopped by the debugger");
    };
    auto* inner = expression(2, "x = 1");
    EXPECT_EQ(run({new tn::statement_block({inner}, context, at(1))}),
              "File \"f\", line 2: Runtime Error: stopped by the debugger\n>\tline 2\n");
    EXPECT_EQ(tn::eval(context, "x").to_string(), "0");
    // The line interpreter's entry and run() itself do not step.
    steps.clear();
    on_step = nullptr;
    // Whatever the call prints is captured and dropped to keep it out of the test's output.
    testing::internal::CaptureStdout();
    expression(3, "x")->repl_run_impl();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(steps.empty());
}
}  // namespace
