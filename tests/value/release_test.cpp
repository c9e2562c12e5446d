// Freeing nested values: any depth in a bounded native stack, on every
// thread, in the order plain recursion would take.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "value/release.hpp"
#include "value/stack_guard.hpp"
#include "value_test_support.hpp"

namespace {
using namespace value_test;

// Deep enough to overflow any thread's stack if each level took a few
// native frames.
constexpr int depth = 100000;

// A value that records its name when it goes and holds other values.
std::vector<std::string> freed;

struct recorder {
    recorder(std::string n, std::vector<any> h, bool scratch)
        : name(std::move(n)), held(std::move(h)), drop_scratch(scratch) {}
    std::string name;
    std::vector<any> held;
    bool drop_scratch;
    ~recorder() {
        freed.push_back(name);
        if (drop_scratch) {
            // What a finalizer drops goes before it returns.
            tn_impl::immediate_release const own_values;
            any scratch = any::make<recorder>(name + ".scratch", std::vector<any>{}, false);
            scratch = any();
            freed.push_back(name + " done");
        }
    }
};

any recorded(std::string name, std::vector<any> held = {}, bool drop_scratch = false) {
    return any::make<recorder>(std::move(name), std::move(held), drop_scratch);
}

struct chain_case {
    char const* kind;
    std::function<any(any)> wrap;  // a value holding the next link
};

std::vector<chain_case> const chains = {
    {"pointer", [](any next) { return pointer_to(std::move(next)); }},
    {"array", [](any next) { return array_of({num(1), std::move(next)}); }},
    {"list", [](any next) { return list_of({std::move(next)}); }},
    {"hash map", [](any next) { return map_of({{str("next"), std::move(next)}}); }},
    {"pair", [](any next) { return pair_of(std::move(next), num(0)); }},
    {"namespace", [](any next) {
         auto ns = std::make_shared<tn::name_space>();
         ns->get_domain().add_var("next", next);
         return tn::make_namespace(ns);
     }},
};

void drop_chains() {
    for (chain_case const& chain : chains) {
        freed.clear();
        any head = recorded("tail");
        for (int i = 0; i < depth; ++i) head = chain.wrap(std::move(head));
        head = any();
        EXPECT_EQ(freed, std::vector<std::string>{"tail"}) << chain.kind;
    }
}

TEST(Release, ChainsOfAnyDepthOnTheMainThread) { drop_chains(); }

TEST(Release, ChainsOfAnyDepthOnAnotherThread) {
    // A worker's own stack holds no more than the main thread's.
    std::thread worker(drop_chains);
    worker.join();
}

TEST(Release, OrderIsDepthFirstInReleaseOrder) {
    freed.clear();
    {
        any inner = recorded("inner", {recorded("inner.a"), recorded("inner.b")}, true);
        any root = recorded("root", {array_of({recorded("a0"), inner, recorded("a2")}), recorded("last")}, true);
        inner = any();
    }
    std::vector<std::string> const expected = {
        "root", "root.scratch", "root done",  // the value, then what it dropped itself
        "a0", "inner", "inner.scratch", "inner done", "inner.a", "inner.b", "a2",  // its first member, in full
        "last",
    };
    EXPECT_EQ(freed, expected);
}

// A link whose going, like a structure's finalize, drops the next link and
// then records that it ended. It may first take some native stack, as a
// finalize that recurses before its drop does.
std::vector<std::string> steps;
bool quiet_drop = false;
std::size_t stack_per_link = 0;

// Runs `then` once the stack left is down to `left`.
void descend_to(std::size_t left, std::function<void()> const& then) {
    if (tn_impl::native_stack_left() <= left) {
        then();
        return;
    }
    volatile char frame[512];
    frame[0] = 0;
    descend_to(left, then);
    (void)frame[0];  // keeps the call from becoming a jump
}

struct dropping_link {
    dropping_link(int i, any n) : id(i), next(std::move(n)) {}
    int id;
    any next;
    ~dropping_link() {
        tn_impl::finalizer_release const own_values;
        steps.push_back("begin " + std::to_string(id));
        std::size_t const left = tn_impl::native_stack_left();
        descend_to(left > stack_per_link ? left - stack_per_link : 0, [&] {
            if (quiet_drop) {
                tn_impl::immediate_release const now;
                next = any();
            } else {
                next = any();
            }
        });
        steps.push_back("end " + std::to_string(id));
    }
};

any dropping_chain(int length) {
    any head;
    for (int id = length - 1; id >= 0; --id) head = any::make<dropping_link>(id, std::move(head));
    return head;
}

// Links first..last, each nested in the one before.
std::vector<std::string> nested_steps(int first, int last) {
    std::vector<std::string> expected;
    for (int id = first; id <= last; ++id) expected.push_back("begin " + std::to_string(id));
    for (int id = last; id >= first; --id) expected.push_back("end " + std::to_string(id));
    return expected;
}

TEST(Release, FinalizersNestWithinASixteenthOfTheStackLeftAtTheOutermost) {
    struct nest_case {
        char const* name;
        bool quiet;
        int stack_fortieths;  // of the stack left when the chain is dropped, taken by each link
        int links;
        std::vector<std::pair<int, int>> nests;  // links nested in one another, in the order they run
    };
    // A link that takes a fortieth of the stack before its drop: the third
    // drops beyond a sixteenth, so the fourth waits for the outermost and
    // starts again from its depth. One that takes a tenth starts no other.
    // A link that drops under an immediate release sees the next one go at
    // once.
    std::vector<nest_case> const cases = {
        {"shallow links", false, 0, 20, {{0, 19}}},
        {"links using some stack", false, 1, 9, {{0, 2}, {3, 5}, {6, 8}}},
        {"links using more stack", false, 4, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"links using some stack, dropping at once", true, 1, 6, {{0, 5}}},
    };
    for (nest_case const& c : cases) {
        quiet_drop = c.quiet;
        any head = dropping_chain(c.links);
        steps.clear();
        stack_per_link = tn_impl::native_stack_left() / 40 * c.stack_fortieths;
        head = any();
        std::vector<std::string> expected;
        for (auto const& [first, last] : c.nests) {
            std::vector<std::string> const nest = nested_steps(first, last);
            expected.insert(expected.end(), nest.begin(), nest.end());
        }
        EXPECT_EQ(steps, expected) << c.name;
    }
    quiet_drop = false;
    stack_per_link = 0;
}

void drop_finalizing_chain() {
    any head = dropping_chain(depth);
    steps.clear();
    steps.reserve(2 * depth);
    head = any();
    // Each link once, ending after it began.
    ASSERT_EQ(steps.size(), 2u * depth);
    std::vector<int> begun(depth, 0);
    for (std::string const& step : steps) {
        bool const begins = step.rfind("begin ", 0) == 0;
        int const id = std::stoi(step.substr(begins ? 6 : 4));
        ASSERT_EQ(begun[id], begins ? 0 : 1) << step;
        ++begun[id];
    }
    steps = {};
}

TEST(Release, FinalizerChainsOfAnyLengthOnEveryThread) {
    drop_finalizing_chain();
    std::thread worker(drop_finalizing_chain);
    worker.join();
}
}  // namespace
