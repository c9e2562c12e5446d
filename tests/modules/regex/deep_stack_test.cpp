// The deep stack that compiling and matching run on: errors come back to the
// caller, and a matcher that reaches the floor stops with an error instead of
// running off the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>

#include "checked_iterator.hpp"
#include "deep_stack.hpp"
#include "value/error.hpp"

namespace {
using tn_regex::checked_iterator;
using tn_regex::run_deep;
using tn_regex::stack_limit;

TEST(DeepStack, RunsOnAnotherStackAndRaisesWhatTheWorkRaises) {
    char here;
    char const* there = nullptr;
    run_deep([&](stack_limit&) {
        char local;
        there = &local;
    });
    EXPECT_GT(std::abs(there - &here), 1 << 20);
    EXPECT_THROW(run_deep([](stack_limit&) { throw std::invalid_argument("bad"); }), std::invalid_argument);
    // The stack serves the next run after an error.
    int runs = 0;
    run_deep([&](stack_limit&) { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(DeepStack, NestedRunKeepsTheOuterStack) {
    char const* outer = nullptr;
    char const* inner = nullptr;
    run_deep([&](stack_limit& limit) {
        char a;
        outer = &a;
        run_deep([&](stack_limit& same) {
            char b;
            inner = &b;
            EXPECT_EQ(&same, &limit);
        });
    });
    EXPECT_LT(std::abs(inner - outer), 1 << 16);
}

TEST(DeepStack, MatcherStopsAtTheFloor) {
    std::string const text(64, 'a');
    std::regex const re("(a|b)*");
    // A floor above every frame: the first character read is past it.
    stack_limit limit;
    limit.soft = limit.hard = reinterpret_cast<char const*>(~std::uintptr_t(0));
    std::match_results<checked_iterator<char>> m;
    checked_iterator<char> const first(text.data(), &limit), last(text.data() + text.size(), &limit);
    try {
        std::regex_search(first, last, m, re);
        FAIL() << "no error";
    } catch (tn::runtime_error const& e) {
        EXPECT_STREQ(e.what(), tn::runtime_error("Stack overflow.").what());
    }
    // Without the floor the same search matches the whole text.
    limit.soft = limit.hard = nullptr;
    ASSERT_TRUE(std::regex_search(first, last, m, re));
    EXPECT_EQ(m.length(0), 64);
}
}  // namespace
