// The hot paths of the evaluator allocate nothing beyond the pooled holders
// and proxies: cached variable lookups, arithmetic, comparisons, assignment
// of fresh results, increments, element reads, member reads and calls of
// native members.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "evaluator_support.hpp"
#include "value/ext.hpp"

// Read by the other allocation tests of this program as well.
std::size_t allocations = 0;

// Every allocation of this test program passes through here and is counted.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {
using namespace evaluator_test;

TEST_F(evaluator, HotPathsDoNotAllocate) {
    define("x", "6");
    define("y", "2.5");
    define("a", "{1, 2, 3}");
    tn_impl::array_ext->get_domain().add_var("test_constant", any(numeric(3)));
    tn_impl::array_ext->get_domain().add_var("test_second",
                                             native([](std::vector<any>& args) { return args.at(1); }));
    for (std::string_view text : {"x + 1", "x - y", "x * 2", "x / 2", "x < y", "x == y", "x != 1", "x = x + 1",
                                  "x += 1", "++x", "x--", "-x", "a[1]", "a[-1]", "a.test_constant",
                                  "x > 1 && x < 100", "true ? x : y", "a.test_second(x)"}) {
        trees.emplace_back();
        compiler.build_expr(std::deque<char>(text.begin(), text.end()), trees.back(), tn::charset::utf8);
        tn::expression_tree const& tree = trees.back();
        runtime.parse_expr(tree.root());  // fills the lookup caches
        std::size_t const before = allocations;
        for (int i = 0; i < 100; ++i) runtime.parse_expr(tree.root());
        EXPECT_EQ(allocations - before, 0U) << text;
    }
}
}  // namespace
