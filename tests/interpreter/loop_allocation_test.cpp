// A loop pass allocates nothing beyond what its values need: the pooled
// holders and proxies of the numbers, characters and pairs it makes. What a
// loop allocates on entry (its scope, a foreach's snapshot) does not grow
// with the number of passes.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "compiler/compiler.hpp"
#include "instance/collect_garbage.hpp"
#include "instance/context.hpp"
#include "instance/instance.hpp"
#include "interpreter/statement_loop.hpp"
#include "interpreter/statement_runner.hpp"
#include "interpreter/statements.hpp"
#include "value/value.hpp"

// Counted by the operator new of allocation_test.cpp.
extern std::size_t allocations;

namespace {
using tn::numeric;
using tn_impl::any;

class LoopAllocation : public ::testing::Test {
protected:
    ~LoopAllocation() override { tn::collect_garbage(context); }

    tn::instance_type& instance() { return *context->instance; }
    void global(std::string const& name, any const& value) { instance().storage.add_var(name, value, true); }
    tn::expression_tree tree(std::string const& text) {
        tn::expression_tree result;
        context->compiler->build_expr(std::deque<char>(text.begin(), text.end()), result, tn::charset::utf8);
        return result;
    }
    static tn::token_base* at(std::size_t line) { return new tn::token_endline(line); }
    tn::statement_base* expression(std::size_t line, std::string const& text) {
        return new tn::statement_expression(tree(text), context, at(line));
    }

    std::shared_ptr<tn::context_type> context = tn::create_context({});
};

TEST_F(LoopAllocation, PassesAllocateNothingBeyondTheirValues) {
    global("i", any(numeric(0)));
    global("s", any(numeric(0)));
    // The targets of `passes` elements each, and n = passes.
    auto fill = [&](long long passes) {
        tn_impl::array_type array;
        tn_impl::hash_map_type map;
        for (long long i = 0; i < passes; ++i) {
            array.push_back(any(numeric(i)));
            map.emplace(any(numeric(i)), any(numeric(i)));
        }
        global("n", any(numeric(passes)));
        global("numbers", any::make<tn_impl::array_type>(std::move(array)));
        global("letters", any(std::string(passes, 'x')));
        global("entries", any::make<tn_impl::hash_map_type>(std::move(map)));
    };
    // The allocations of one run of the list with `passes` passes, after a
    // first run that fills the lookup caches.
    auto allocations_for = [&](tn::statement_list const& list, long long passes) {
        fill(passes);
        tn::run_statement_list(list, instance());
        fill(passes);
        std::size_t const before = allocations;
        tn::run_statement_list(list, instance());
        return allocations - before;
    };
    // Each body defines a name again and computes, as loop bodies do.
    auto body = [&](char const* element) {
        return tn::statement_list{new tn::statement_var(tree(std::string("d = ") + element), false, context, at(3)),
                                  expression(4, "s = s + 1")};
    };
    auto with_counter = [&](tn::statement_list list) {
        list.push_back(expression(5, "i = i + 1"));
        return list;
    };
    struct Case {
        char const* name;
        tn::statement_list list;
    };
    Case const cases[] = {
        {"while",
         {expression(1, "i = 0"), new tn::statement_while(tree("i < n"), with_counter(body("i")), context, at(2))}},
        {"loop-until",
         {expression(1, "i = 0"),
          new tn::statement_loop_until(tree("i >= n"), with_counter(body("i")), context, at(2))}},
        {"for", {new tn::statement_for({tree("j = 0"), tree("j < n"), tree("++j")}, body("j"), context, at(2))}},
        {"foreach array", {new tn::statement_foreach("e", tree("numbers"), body("e"), context, at(2))}},
        {"foreach string", {new tn::statement_foreach("e", tree("letters"), body("e"), context, at(2))}},
        {"foreach hash map", {new tn::statement_foreach("e", tree("entries"), body("e"), context, at(2))}},
        {"foreach range", {new tn::statement_foreach("e", tree("range(0, n, 1)"), body("e"), context, at(2))}},
        {"continue", {new tn::statement_foreach("e", tree("numbers"), {new tn::statement_continue(context, at(3))},
                                                context, at(2))}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const few = allocations_for(c.list, 100);
        EXPECT_EQ(allocations_for(c.list, 1000), few);
    }
}
}  // namespace
