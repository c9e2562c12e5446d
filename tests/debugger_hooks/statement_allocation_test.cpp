// Running statements allocates nothing beyond what their values need and the
// domains of the scopes they open: no text is built per statement. Measured
// here, where this program can count every allocation; the only difference
// from the build without hooks is the step hook call, which the stub turns
// into a plain return while counting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "compiler/compiler.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/statements.hpp"
#include "value/value.hpp"

extern bool record_steps;

namespace {
std::size_t allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {
using tn_impl::any;

class StatementAllocation : public ::testing::Test {
protected:
    StatementAllocation() {
        record_steps = false;
        storage().add_var("x", any(tn::numeric(1)));
        storage().add_var("text", any(std::string(100, 'a')));
        tn_impl::array_type inner{any(tn::numeric(2)), any(tn::numeric(3))};
        storage().add_var("nested", any::make<tn_impl::array_type>(
                                        tn_impl::array_type{any(tn::numeric(1)), any::make<tn_impl::array_type>(inner)}));
        auto space = std::make_shared<tn::name_space>();
        space->get_domain().add_var("member", any(tn::numeric(2)));
        storage().add_var("ns", tn::make_namespace(space));
        tn::current_process->stack.push(any());
        // Definitions that run again rebind, as in a loop's next pass.
        storage().reenter_domain();
    }
    ~StatementAllocation() override {
        record_steps = true;
        while (!tn::current_process->stack.empty()) tn::current_process->stack.pop();
        tn::collect_garbage(context);
    }

    tn::domain_manager& storage() { return context->instance->storage; }
    tn::expression_tree tree(std::string const& text) {
        tn::expression_tree result;
        context->compiler->build_expr(std::deque<char>(text.begin(), text.end()), result, tn::charset::utf8);
        return result;
    }
    static tn::token_base* at(std::size_t line) { return new tn::token_endline(line); }

    // The allocations of 100 further runs of the list, after two runs that
    // fill the lookup caches and the free lists: a definition that runs again
    // makes its new values while it still holds those of the run before, and
    // the library's own values may have used up the blocks made at start-up.
    std::size_t allocations_of(tn::statement_list const& list) {
        tn::instance_type& instance = *context->instance;
        auto run_once = [&] {
            tn::run_statement_list(list, instance);
            instance.break_flag = instance.continue_flag = instance.return_flag = false;
        };
        run_once();
        run_once();
        std::size_t const before = allocations;
        for (int i = 0; i < 100; ++i) run_once();
        return allocations - before;
    }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
};

TEST_F(StatementAllocation, StatementsWithoutScopesAllocateNothing) {
    tn::statement_switch::case_table cases;
    cases.emplace(any(tn::numeric(5)), new tn::statement_block({}, context, at(1)));
    struct Case {
        char const* name;
        tn::statement_base* statement;
    };
    Case const cases_run[] = {
        {"expression", new tn::statement_expression(tree("x = x + 1"), context, at(1))},
        {"var", new tn::statement_var(tree("v = x + 1, w = x"), false, context, at(1))},
        {"link", new tn::statement_var(tree("l = x"), true, context, at(1))},
        {"structured var", new tn::statement_var(tree("(p, (q, r)) = nested"), false, context, at(1))},
        {"constant", new tn::statement_constant(tree("c = 7"), context, at(1))},
        {"using", new tn::statement_involve(true, tree("ns"), context, at(1))},
        {"import", new tn::statement_import({{"imported", any(tn::numeric(1))}}, context, at(1))},
        {"if false", new tn::statement_if(tree("x < 0"), {}, context, at(1))},
        {"switch without match", new tn::statement_switch(tree("x"), nullptr, std::move(cases), context, at(1))},
        {"break", new tn::statement_break(context, at(1))},
        {"continue", new tn::statement_continue(context, at(1))},
        {"return", new tn::statement_return(tree("x"), context, at(1))},
    };
    for (Case const& c : cases_run) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allocations_of({c.statement}), 0U);
    }
}

// A member that changes a long string in place and returns a copy of it: when
// the statement drops the result, no copy is made, so the call allocates no
// more than a call with a boolean result (its argument vector).
TEST_F(StatementAllocation, ADroppedNativeResultIsNotMade) {
    auto* changing = new tn::statement_expression(tree("text.assign(0, 'y')"), context, at(1));
    auto* reading = new tn::statement_expression(tree("text.empty()"), context, at(1));
    EXPECT_EQ(allocations_of({changing}), allocations_of({reading}));
    EXPECT_EQ(storage().get_var("text").const_val<std::string>().front(), 'y');
}

TEST_F(StatementAllocation, ScopedStatementsAllocateOnlyTheirDomains) {
    // What opening and closing one scope costs.
    std::size_t const before = allocations;
    for (int i = 0; i < 100; ++i) {
        storage().add_domain();
        storage().remove_domain();
    }
    std::size_t const per_scope = (allocations - before) / 100;

    auto body = [&] { return tn::statement_list{new tn::statement_expression(tree("x = x + 1"), context, at(2))}; };
    struct Case {
        char const* name;
        tn::statement_base* statement;
    };
    Case const cases[] = {
        {"block", new tn::statement_block(body(), context, at(1))},
        {"if", new tn::statement_if(tree("x > 0"), body(), context, at(1))},
        {"if else", new tn::statement_ifelse(tree("x < 0"), {}, body(), context, at(1))},
        {"try", new tn::statement_try("e", body(), {}, context, at(1))},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(allocations_of({c.statement}), 100 * per_scope);
    }
}
}  // namespace
