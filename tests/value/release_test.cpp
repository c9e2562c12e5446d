// Freeing nested values: any depth in a bounded native stack, on every
// thread, in the order plain recursion would take.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "value/release.hpp"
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
// then records that it ended.
std::vector<std::string> steps;
bool quiet_drop = false;

struct dropping_link {
    dropping_link(int i, any n) : id(i), next(std::move(n)) {}
    int id;
    any next;
    ~dropping_link() {
        tn_impl::finalizer_release const own_values;
        steps.push_back("begin " + std::to_string(id));
        if (quiet_drop) {
            tn_impl::immediate_release const now;
            next = any();
        } else {
            next = any();
        }
        steps.push_back("end " + std::to_string(id));
    }
};

any dropping_chain(int length) {
    any head;
    for (int id = length - 1; id >= 0; --id) head = any::make<dropping_link>(id, std::move(head));
    return head;
}

std::vector<std::string> nested_steps(int first, int last) {
    std::vector<std::string> expected;
    for (int id = first; id <= last; ++id) expected.push_back("begin " + std::to_string(id));
    for (int id = last; id >= first; --id) expected.push_back("end " + std::to_string(id));
    return expected;
}

TEST(Release, FinalizersDroppingTheNextLinkNestSixteenDeepThenWait) {
    quiet_drop = false;
    any head = dropping_chain(20);
    steps.clear();
    head = any();
    // Sixteen see the next link go before they end; the rest follow the
    // outermost, nested again.
    std::vector<std::string> expected = nested_steps(0, 15);
    std::vector<std::string> const rest = nested_steps(16, 19);
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(steps, expected);
}

TEST(Release, AnImmediateReleaseInADeepNestLeavesNothingWaiting) {
    quiet_drop = true;
    any head = dropping_chain(20);
    steps.clear();
    head = any();
    EXPECT_EQ(steps, nested_steps(0, 19));
    quiet_drop = false;
}

void drop_finalizing_chain() {
    any head = dropping_chain(depth);
    steps.clear();
    steps.reserve(2 * depth);
    head = any();
    ASSERT_EQ(steps.size(), 2u * depth);
    EXPECT_EQ(steps.back(), "end " + std::to_string(depth - 16));
    steps = {};
}

TEST(Release, FinalizerChainsOfAnyLengthOnEveryThread) {
    drop_finalizing_chain();
    std::thread worker(drop_finalizing_chain);
    worker.join();
}
}  // namespace
